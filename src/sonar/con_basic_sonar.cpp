/*
 * Drives one sonar head's parameter block. The operator's settings arrive as properties whose
 * setters clamp the value, write it into the block and queue a parameter or gain send. SendPending
 * later turns each queued flag into one message to the head and to peers. Whole blocks also come
 * in from head commands, replayed data lines and the registry, and SetParams spreads them back
 * into scan width and direction, tilt, units, range index, resolution, controls and gains. Live
 * data lines get the configured AD-low offset and a motor-error check before the base class sees
 * them.
 */
#include "sonar/con_basic_sonar.h"

#include "sensors/con_globals.h"
#include "core/device_defs.h"
#include "core/registry_ctrl.h"
#include "core/sonar_processor.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "core/text_fields.h"

#include <algorithm>
#include <cmath>

// With QtWarningMsg as the level, the qCDebug lines below print only when the category is enabled
// from outside.
Q_LOGGING_CATEGORY(lcConSonar, "velkor.sonar", QtWarningMsg)

namespace {

// Bearing steps in one turn. Limits, widths and sector centres below are all taken modulo it.
constexpr int Turn = HeadData::BearingSteps;
constexpr uint8_t StatusMotorErr = 0x22;   // bits 1 and 5 of the line's status byte
// The whole second controls byte with only the fast-scan bit set. LoadFromRegistry writes it as
// the byte, so the byte's other bits are cleared.
constexpr uint8_t FastScanOnly = 1u << CTL2_FastScanOn;

// Fields of a data line's header as message offsets (the header starts at byte 15).
namespace LineAt {
constexpr int Status = HeadData::Flags, Control = HeadData::Control, Range = HeadData::Range, TxDds = 24,
              Gain = 28, Slope = 29, AdSpan = HeadData::AdSpan, AdLow = HeadData::AdLow,
              Left = HeadData::LeftLimit, Right = HeadData::RightLimit, Step = HeadData::Step, D = HeadData::D;
// A profile header keeps its limits and step earlier.
constexpr int ProfileLeft = 33, ProfileRight = 35, ProfileStep = 37;
} // namespace LineAt

// Offsets in the head's stored configuration.
namespace Cfg {
// Per-channel 16-bit values sit two bytes apart, with channel ch at offset + 2 * ch. Band entries
// are pairs of u32 in Hz.
constexpr int Subtype = 46, RxBand0 = 47, Slope0Digital = 65, TxBand0 = 76, TxKHz = 88, RxBand1 = 90,
              MixKHz = 92, Slopes = 96, Slope1Digital = 108, TxBand1 = 119, AdLowOffset0 = 132,
              AdLowOffset1 = 156;
}

// The range word holds tenths of the unit; a list entry counts three times in feet and half in
// fathoms, so each entry reads round in every unit (100: 10.0 m, 30.0 ft, 5.0 fm, 10.0 yd).
int rangeToWord(int v, int unit)
{
    // wordToRange undoes this. 100 in feet gives word 300, which reads back as 100. In fathoms an
    // odd value loses its half: 101 gives 50, which reads back as 100.
    const int w = unit == 1 ? v * 3 : unit == 2 ? v / 2 : v;
    return w & HeadData::RangeValueMask;
}

int wordToRange(int w, int unit)
{
    // Used by syncRangeIdx to find the list entry nearest a block's range word.
    return unit == 1 ? w / 3 : unit == 2 ? w * 2 : w;
}

// Little-endian reads from the stored configuration at one of the Cfg byte offsets.
uint16_t cfg16(const TUserCfg& c, int at) { return LE::get16(c.Bytes.data() + at); }
uint32_t cfg32(const TUserCfg& c, int at) { return LE::get32(c.Bytes.data() + at); }

// Centre of the band held as two u32 in Hz, in kHz (bounds in either order).
int64_t bandCentreKHz(const TUserCfg& c, int at)
{
    // Taking half the difference works whichever bound is larger. 400000 and 500000 Hz, or the
    // same pair reversed, both give 450 kHz.
    const int64_t lo = cfg32(c, at), hi = cfg32(c, at + 4);
    return (lo + (hi - lo) / 2) / 1000;
}

// Frequencies are worked out in 64 bits: a configuration may hold any 32-bit band.
int64_t kHzToHz(int64_t kHz, int Dev) { return (kHz + Dev) * 1000; }

TSonarGains gainsOf(const TSonarParamsRec& p)
{
    // Copies the block's gain bytes into a free-standing gains array, so SetGains gets a value
    // rather than a view into params.
    TSonarGains g{};
    std::copy_n(p.Gains(), g.size(), g.begin());
    return g;
}

} // namespace

// A starting block with limits covering the whole turn, and the same gain, slope and AD span for
// every channel.
TSonarParamsRec TConBasicSonar::DefaultParams()
{
    TSonarParamsRec p;
    p.SetHeadControls(0x2303);
    p.SetHeadType(2);
    p.SetTxPulse(40);
    p.SetRangeWord(60);
    p.SetLeftLimit(0);
    p.SetRightLimit(Turn - 1);
    p.SetAdSpan(50);
    p.SetAdLow(0);
    p.SetByte35(25);
    p.SetStep(16);
    p.SetAdInterval(107);
    p.SetBins(119);
    p.SetWord41(1000);
    p.SetLockout(500);
    p.SetTilt(1600);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        p.SetSelGain(ch, 100);
        p.SetSlope(ch, 100);
        p.SetChanAdSpan(ch, 50);
        p.SetChanGain(ch, 100);
        p.SetChanSlope(ch, 100);
    }
    return p;
}

TConBasicSonar::TConBasicSonar(QObject* owner) : TConHead(owner)
{
    // Besides the getter and setter, the range-index property is given rangeScale, the range value
    // of the block's range word.
    rangeIdxProp = addProp(new TIntProp([this] { return rangeIdx; }, [this](int v) { SetRangeIdx(v); },
                                        [this] { return int(rangeScale); }, {}, this));
    // This property follows whichever channel is selected. The per-channel ones below capture ch,
    // and refreshChannel notifies both kinds.
    gainProp = addProp(new TIntProp([this] { return GetGain(GetChannel()); },
                                    [this](int v) { SetGain(GetChannel(), v); }, this));
    for (int ch = 0; ch < ChannelCount; ++ch)
        gainChanProp[size_t(ch)] =
            addProp(new TIntProp([this, ch] { return GetGain(ch); }, [this, ch](int v) { SetGain(ch, v); }, this));
    scanWidthProp = addProp(new TIntProp([this] { return scanWidth; }, [this](int v) { SetScanWidth(v); }, this));
    scanDirProp = addProp(new TIntProp([this] { return scanDir; }, [this](int v) { SetScanDir(v); }, this));
    tiltProp = addProp(new TIntProp([this] { return tiltAngle; }, [this](int v) { setTilt(v); }, this));
    slopeProp = addProp(new TIntProp([this] { return int(params.ChanSlope(GetChannel())); },
                                     [this](int v) { setSlope(GetChannel(), v); }, this));
    for (int ch = 0; ch < ChannelCount; ++ch)
        slopeChanProp[size_t(ch)] = addProp(new TIntProp([this, ch] { return int(params.ChanSlope(ch)); },
                                                         [this, ch](int v) { setSlope(ch, v); }, this));
    lockoutProp = addProp(new TIntProp([this] { return GetLockout(GetChannel()); },
                                       [this](int v) { setLockout(GetChannel(), v); }, this));
    freqDevProp = addProp(new TIntProp([this] { return GetFreqDev(GetChannel()); },
                                       [this](int v) { SetFreqDev(v); }, this));
    // The caption indexes ResolutionNames with resolution & 3, so it stays inside the four names.
    resolutionProp = addProp(new TIntProp([this] { return resolution; }, [this](int v) { SetResolution(v); }, {},
                                          [this] { return QString::fromLatin1(ResolutionNames[size_t(resolution & 3)]); },
                                          this));
    frequencyProp = addProp(new TBooProp([this] { return GetFrequency(); }, [this](bool v) { SetFrequency(v); },
                                         [this] { return FrequencyCaption(); }, this));
    // The one-bit setter builds the set from the current second-controls word, changes bit & 7,
    // and hands the whole word to SetControls2. SetControls2 does nothing when the word is
    // unchanged.
    controls2Prop = addProp(new THdControl2BitsProp(
        [this](uint8_t bit) { return params.Ctrls2Bit(bit); },
        [this](uint8_t bit, bool on) { SetControls2(TCtrl2Set(params.Ctrls2()).set(TCtrls2(bit & 7), on).word()); },
        [this] { return TCtrl2Set(params.Ctrls2()); }, [this](TCtrl2Set v) { SetControls2(v.word()); }, this));

    // The command messages exist before anything can queue them. A VOS change later recomputes
    // step and transmit pulse through vosChanged.
    buildCommandMessages();
    globals = &TConGlobals::Current();
    globals->VOSNotify.Add(this, [this](QObject*) { vosChanged(); });
}

TConBasicSonar::~TConBasicSonar()
{
    // Stopped first, while properties and messages still exist. Then the notification is removed,
    // so its lambda, which captures this, cannot be called on a half-destroyed object.
    SetActive(false);
    if (globals)
        globals->VOSNotify.Remove(this);
    // The parameter objects go first, so no binding outlives what they read.
    for (TProp* p : propList)
        delete p;
    propList.clear();
}

// --- node behaviour --------------------------------------------------------------------------

void TConBasicSonar::SetActive(bool Value)
{
    // Hands StartUp the registry load, the message build and the refresh of every property. When
    // each of them runs is up to TConHead::StartUp.
    StartUp(Value, [this] { return LoadFromRegistry(); }, [this] { buildCommandMessages(); }, [this] { RefreshAll(); });
}

void TConBasicSonar::SetNode(TNodes Value)
{
    TConHead::SetNode(Value);
    // All four command messages follow the node, as receiver and as node, so later sends are
    // addressed to the new one.
    for (TConMsg* m : {&msgParams, &msgGains, &msgZoom, &msgShort}) {
        m->setRx(Value);
        m->setNode(Value);
    }
}

void TConBasicSonar::buildCommandMessages()
{
    InitHeadCommand(msgParams, HeadCommand::Params, HeadCommand::ParamsLength, Node());
    InitHeadCommand(msgGains, HeadCommand::Gains, HeadCommand::GainsLength, Node());
    InitHeadCommand(msgZoom, HeadCommand::AcoZoom, HeadCommand::AcoZoomLength, Node());
    InitHeadCommand(msgShort, HeadCommand::ReverseScan, HeadCommand::ReverseScanLength, Node());
}

// Once the head's configuration is known, peers get the last built parameter message at once.
// paramsBuilt keeps an unfilled message from going out. SendParams then queues a fresh one for the
// head.
void TConBasicSonar::ConNodeListChanged(TNodes nd)
{
    if (HasUserCfg && CanSend()) {
        qCDebug(lcConSonar) << "Send Params to Peers";
        if (paramsBuilt)
            SendToPeers(msgParams);
        SendParams();
    }
    TConHead::ConNodeListChanged(nd);
}

void TConBasicSonar::Write(const TConMsgView& Msg)
{
    if (Msg.MsgType() == mtHeadCommand) {
        // Works on a copy, so a command that fails to read leaves the block as it was. SetParams
        // then applies the copy whole, with all its side effects.
        TSonarParamsRec b = params;
        switch (Msg.u8(HeadCommand::SubCommandOffset)) {
        case HeadCommand::Params:
            if (ReadParamsCommand(Msg, b))
                SetParams(b);
            break;
        case HeadCommand::Gains:
            if (ReadGainsCommand(Msg, b))
                SetGains(gainsOf(b));
            break;
        default:
            break;
        }
    }
    TConHead::Write(Msg);
}

void TConBasicSonar::CheckParamsValid()
{
    // Only a head type of 0 is reported. The warning is logged in every build, and the assert
    // stops only debug builds.
    if (params.HeadType() != 0)
        return;
    const QString text = QString::fromLatin1(metaObject()->className()) + QStringLiteral(" CheckParamsValid HeadType is Nul");
    qCWarning(lcConSonar).noquote() << text;
    Q_ASSERT_X(false, "ConSonar", qPrintable(text));
}

void TConBasicSonar::RefreshAll()
{
    for (TProp* p : propList)
        p->Changed();
}

// Current is the property that follows the selected channel, so it is notified only when Chan is
// the selected one. OfChannel is always notified.
void TConBasicSonar::refreshChannel(int Chan, TProp* Current, TProp* OfChannel)
{
    if (Chan == GetChannel())
        Current->Changed();
    OfChannel->Changed();
}

void TConBasicSonar::vosChanged()
{
    // A VOS change recomputes step and transmit pulse and queues a parameter send.
    CalcBins();
}

// --- commands --------------------------------------------------------------------------------

void TConBasicSonar::SendParams()
{
    // Nothing goes out here: the message is filled and flagged, and SendPending sends it.
    // paramsBuilt lets ConNodeListChanged hand the message to peers.
    if (Active() && CanSend() && AutoSend()) {
        qCDebug(lcConSonar) << "Send Params";
        fillParamsMsg();
        paramsBuilt = true;
        paramsPending = true;
    }
    TConHead::SendParams();
}

void TConBasicSonar::fillParamsMsg()
{
    // The selected channel's fields are filled into the block before it is copied, so the message
    // carries them.
    SelectChannelParams(params.data());
    msgParams.setBytes(HeadCommand::PayloadOffset, params.data(), SonarParamsSize);
}

void TConBasicSonar::SendGain()
{
    if (Active() && CanSend() && AutoSend()) {
        // The gain bytes are copied now. If parameters are also pending, SendPending drops this
        // flag, because the parameter block carries the gains.
        msgGains.setBytes(HeadCommand::PayloadOffset, params.Gains(), SonarGainsSize);
        gainPending = true;
    }
    TConHead::SendGain();
}

void TConBasicSonar::ReverseScan()
{
    // Short commands only set a flag. SendPending sends each at most once, however often it was
    // asked for in between.
    reversePending = true;
}

void TConBasicSonar::SendAcoZoomOff()
{
    zoomOffPending = true;
}

void TConBasicSonar::SendZoomParams(const TAcoZoomRequest& Zoom)
{
    // The request is copied now. A second request before SendPending overwrites it, and only the
    // last one goes.
    msgZoom.setBytes(HeadCommand::PayloadOffset, Zoom.data(), Zoom.size());
    zoomPending = true;
}

// A copy goes out: delivery is synchronous, and a receiver that makes us queue again would
// rewrite the message while later receivers still read it.
void TConBasicSonar::sendPendingMsg(const TConMsg& Msg)
{
    const TConMsg out = Msg;
    SendToHead(out);
    SendToPeers(out);
}

void TConBasicSonar::sendShortCommand(HeadCommand::TSubCommand Sub)
{
    // One message serves both short commands. Its subcommand byte and time are rewritten for each
    // send, and sendPendingMsg sends a copy, so both can go in one SendPending.
    msgShort.setU8(HeadCommand::SubCommandOffset, Sub);
    StampTime(msgShort);
    sendPendingMsg(msgShort);
}

void TConBasicSonar::SendPending()
{
    // The base class's pending messages go first. When nothing can be sent, every flag stays set
    // and goes on a later call.
    TConHead::SendPending();
    if (!CanSend())
        return;
    // Each flag is cleared before its message goes, so a reply that comes back inside the send
    // does not send it twice. The parameters carry the gains too: the block is taken as it is
    // now, so a gain changed after the parameters were queued goes with them.
    if (paramsPending) {
        paramsPending = gainPending = false;
        fillParamsMsg();
        sendPendingMsg(msgParams);
    }
    if (gainPending) {
        gainPending = false;
        qCDebug(lcConSonar) << "Send Pending Gain";
        sendPendingMsg(msgGains);
    }
    if (reversePending) {
        reversePending = false;
        // Within one call the zoom-off goes before a new zoom window, so a window asked for in the
        // same interval is sent after the zoom-off.
        sendShortCommand(HeadCommand::ReverseScan);
    }
    if (zoomOffPending) {
        zoomOffPending = false;
        sendShortCommand(HeadCommand::AcoZoomOff);
    }
    if (zoomPending) {
        zoomPending = false;
        sendPendingMsg(msgZoom);
    }
}

// --- whole block ------------------------------------------------------------------------------

void TConBasicSonar::SetParams(const TSonarParamsRec& Block)
{
    PushAutoSend();
    // The old controls and bin count are taken before the block is replaced, to tell what changed.
    const TCtrlSet oldControls(params.HeadControls());
    const uint8_t oldControls2 = params.Ctrls2();
    const bool binsDiffer = Block.Bins() != params.Bins();
    params = Block;

    const int left = params.LeftLimit(), right = params.RightLimit();
    // Width in steps, with Turn 6400: left 6000 and right 399 give -5600, plus 6400, which is 800
    // steps. A continuous sonar head counts the whole turn. A result of 0, the right limit one
    // step before the left, becomes Turn - 1.
    int d = right - left + 1;
    if (IsSonarHead() && params.HeadControlBit(cont))
        d = Turn;
    if (d < 0)
        d += Turn;
    if (d == 0)
        d = Turn - 1;
    // Rounded, not cut: the limits came from whole degrees, so rounding gets them back, where
    // cutting lost a degree of width or direction on every load, replay or peer update.
    scanWidthProp->SetValue(RoundInt(d * 360.0 / Turn));
    // The sector centre in degrees, plus rotation and 180: the inverse of updateLimits. With Turn
    // 6400, left 6000 and d 800, the centre is step 0, so the direction is 180 at rotation 0. It
    // goes through ScanDirFromBlock, which a descendant may override.
    ScanDirFromBlock(RoundInt(rotation + RoundInt((left + d / 2) % Turn * 360.0 / Turn) + 180));

    tiltProp->SetValue(StepsToDeg(params.Tilt()));
    // The unit sits in the range word's top bits.
    SetUnits(uint8_t(params.RangeWord() >> HeadData::RangeUnitShift));
    if (binsDiffer)
        BinsChanged();
    // The range index and resolution are read back from the block, so the properties show what it
    // holds.
    syncRangeIdx();
    syncResolution();

    // The descendant's bit rules and refreshes see the change from the old word.
    const TCtrlSet newControls(params.HeadControls());
    if (newControls != oldControls) {
        params.SetHeadControls(oldControls.word());
        SetHeadControls(newControls);
    }
    const uint8_t newControls2 = params.Ctrls2();
    if (newControls2 != oldControls2) {
        params.SetCtrls2(oldControls2);
        SetHeadControls2(TCtrl2Set(newControls2));
    }
    // Gains are reapplied through SetGains, so the gain properties follow the new block. The base
    // send runs after the bracket is closed.
    SetGains(gainsOf(params));
    PopAutoSend();
    TConHead::SendParams();
}

// Empty at this level. It is called from SetParams only when the second controls word changed.
void TConBasicSonar::SetHeadControls2(TCtrl2Set) {}

void TConBasicSonar::ScanDirFromBlock(int Value)
{
    scanDirProp->SetValue(Value);
}
// Empty at this level. SetParams calls it only when the new block's bin count differs.
void TConBasicSonar::BinsChanged() {}

void TConBasicSonar::SetControls2(uint8_t Value)
{
    // Only a changed word is stored and sent.
    if (Value == params.Ctrls2())
        return;
    params.SetCtrls2(Value);
    SendParams();
}

bool TConBasicSonar::IsSonarHead() const
{
    return HeadData::IsSonarHeadType(params.HeadType());
}

// --- scan sector -------------------------------------------------------------------------------

void TConBasicSonar::SetScanWidth(int Value)
{
    // A sonar head sweeps at most 180 degrees unless scanMode is 4. Other heads, or mode 4, allow
    // 360. The lower bound is 2 in every case.
    const bool wide = !IsSonarHead() || scanMode == 4;
    Value = LimitInt(2, wide ? 360 : 180, Value);
    if (Value != scanWidth) {
        scanWidth = Value;
        updateLimits();
    }
    scanDirProp->SetValue(scanDir);   // the sector allowed to the direction follows the width
}

void TConBasicSonar::SetScanDir(int Value)
{
    // Directions for modes 0 to 3 and 4 in degrees. On a sonar head outside mode 4, the direction
    // must lie within (180 - width) / 2 of its mode's direction. Mode 0 at width 120 allows 60 to
    // 120, and anything else is replaced by NearerAngle's choice between those ends, wrapped to 0
    // to 359.
    static constexpr std::array<int, 5> ModeDirection = {90, 180, 270, 0, 0};
    int v = WrapInt(0, 359, Value);
    if (IsSonarHead() && scanMode != 4) {
        const int c = std::abs((180 - scanWidth) / 2);
        const int m = ModeDirection[size_t(std::min<int>(scanMode, 4))];
        const int from = WrapInt(0, 359, m - c), to = WrapInt(0, 359, m + c);
        if (!InSector(from, to, v)) {
            v = NearerAngle(from, to, v);
            if (v < 0)
                v += 360;
        }
    }
    if (v != scanDir) {
        scanDir = v;
        updateLimits();
    }
}

void TConBasicSonar::SetRotation(float Value)
{
    // An exact compare: only a changed value recomputes the limits.
    if (Value == rotation)
        return;
    rotation = Value;
    updateLimits();
}

void TConBasicSonar::SetScanMode(uint8_t Mode)
{
    static constexpr std::array<int, 5> ModeDirection = {90, 180, 270, 0, 0};
    // Modes above 4 are taken as 4. The width is set before the direction, so the direction is
    // checked against the new width, and the bracket keeps both changes to one send.
    scanMode = uint8_t(std::min<int>(Mode, 4));
    const int dir = ModeDirection[scanMode];
    const int width = scanMode == 4 ? 360 : 180;
    if (dir == scanDir && width == scanWidth)
        return;
    PushAutoSend();
    scanWidthProp->SetValue(width);
    scanDirProp->SetValue(dir);
    PopAutoSend();
}

// Limits from direction, width and rotation; the bracket ends in one parameter send.
void TConBasicSonar::updateLimits()
{
    // With Turn 6400, width 90, direction 180 and rotation 0: w is 1600 and c is 0. That gives
    // left 5600 and right 800. Width 360 makes w equal Turn, which becomes Turn - 1 with
    // continuous scanning on.
    int w = scanWidth * Turn / 360;
    int c = RoundInt(scanDir - 180 - double(rotation)) * Turn / 360;
    const int step = params.Step();
    // Step alignment truncates the centre to a multiple of the step before it is wrapped into the
    // turn.
    if (AlignToSteps && step > 0 && !params.HeadControlBit(cont))
        c = c / step * step;
    c = PosMod(Turn, c);

    PushAutoSend();
    if (w == Turn) {
        w = Turn - 1;
        SetContinuous(true);
    } else {
        SetContinuous(false);
    }
    if (AlignToSteps && step > 0 && !params.HeadControlBit(cont))
        w = std::max(w / step * step, step);
    const int h = w / 2;
    params.SetLeftLimit(uint16_t(PosMod(Turn, c - h)));
    params.SetRightLimit(uint16_t(PosMod(Turn, c + h)));
    PopAutoSend();
}

// --- range, units, resolution ------------------------------------------------------------------

int TConBasicSonar::GetRangeDM(int Index) const
{
    // An index outside the list gives 0 here, while CurrentRangeDM falls back to 10.
    return Index >= 0 && Index < RangeCount() ? rangeList[size_t(Index)] : 0;
}

int TConBasicSonar::CurrentRangeDM() const
{
    return rangeIdx >= 0 && rangeIdx < RangeCount() ? rangeList[size_t(rangeIdx)] : 10;
}

void TConBasicSonar::composeRangeWord()
{
    // Each unit step adds 0x4000 to the word, and the list value converted for that unit is added
    // below it. rangeScale is kept equal to the block's range value.
    params.SetRangeWord(uint16_t(units * 0x4000 + rangeToWord(CurrentRangeDM(), units)));
    rangeScale = params.RangeValue();
}

void TConBasicSonar::SetRangeIdx(int Value)
{
    // Clamped to the list. An empty list clamps to index 0.
    Value = LimitInt(0, std::max(RangeCount() - 1, 0), Value);
    if (Value == rangeIdx)
        return;
    rangeIdx = Value;
    composeRangeWord();
    CalcBins();
}

void TConBasicSonar::SetUnits(uint8_t Value)
{
    Value = uint8_t(std::min<int>(Value, 3));
    if (Value == units)
        return;
    units = Value;
    composeRangeWord();
    // OnUnitChange fires only on a real change, after the range word has been rebuilt.
    if (OnUnitChange)
        OnUnitChange(this, Node());
    CalcBins();
}

void TConBasicSonar::syncRangeIdx()
{
    // Nearest list entry, with ties kept at the earlier entry. With list 100, 200, 500 and a feet
    // word of 300, r is 100, so index 0.
    const int r = wordToRange(params.RangeValue(), units);
    int best = 0;
    for (int i = 1; i < RangeCount(); ++i)
        if (std::abs(rangeList[size_t(i)] - r) < std::abs(rangeList[size_t(best)] - r))
            best = i;
    rangeIdx = best;
    // The range word is rebuilt from the chosen entry, so a block whose range is not in the list
    // takes the nearest one.
    composeRangeWord();
    rangeIdxProp->Changed();
}

void TConBasicSonar::syncResolution()
{
    // The low byte of each Steps entry is compared with the block's step. With no match,
    // resolution keeps its old value.
    for (int i = 0; i < int(Steps.size()); ++i)
        if ((Steps[size_t(i)] & 0xFF) == params.Step()) {
            resolution = i;
            resolutionProp->Changed();
            return;
        }
}

void TConBasicSonar::SetResolution(int Value)
{
    Value = LimitInt(0, 3, Value);
    if (Value == resolution)
        return;
    resolution = Value;
    CalcBins();
}

// Step and transmit pulse; descendants have set bins and AD interval first.
void TConBasicSonar::CalcBins()
{
    // Pulse = (range / 10 + TxPulse[3]) * TxPulse[2] / 10, bounded by TxPulse[1] above and
    // TxPulse[0] below. The lower bound is applied last, so it wins if the two cross. Range 1000
    // with TxPulse {20, 200, 15, 10} gives 110 * 15 / 10 = 165.
    params.SetStep(uint8_t(Steps[size_t(resolution)] & 0xFF));
    uint32_t p = (uint32_t(CurrentRangeDM() / 10) + TxPulse[3]) * TxPulse[2] / 10;
    p = std::min<uint32_t>(p, TxPulse[1]);
    p = std::max<uint32_t>(p, TxPulse[0]);
    params.SetTxPulse(uint16_t(p));
    SendParams();
}

// --- per-channel settings -----------------------------------------------------------------------

bool TConBasicSonar::storeGainByte(int Chan, uint8_t Byte)
{
    const int ch = Chan & 1;
    // The percent is derived from the byte: 105 gives 50. Returns whether either stored value
    // changed.
    const uint8_t pct = uint8_t(RoundInt(Byte * 100.0 / 210));
    if (Byte == params.ChanGain(ch) && pct == gainPct[size_t(ch)])
        return false;
    params.SetChanGain(ch, Byte);
    gainPct[size_t(ch)] = pct;
    return true;
}

void TConBasicSonar::SetGain(int Chan, int Value)
{
    const int ch = Chan & 1;
    Value = LimitInt(0, 100, Value);
    // Percent 0 to 100 maps to byte 0 to 210: 33 gives 69, and storeGainByte reads 69 back as 33.
    const uint8_t byte = uint8_t(Value * 210 / 100);
    if (Value == gainPct[size_t(ch)] && byte == params.ChanGain(ch))
        return;
    gainPct[size_t(ch)] = uint8_t(Value);
    params.SetChanGain(ch, byte);
    refreshChannel(ch, gainProp, gainChanProp[size_t(ch)]);
    SendGain();
}

void TConBasicSonar::setSlope(int Chan, int Value)
{
    const int ch = Chan & 1;
    // Slopes are limited to 0 to 250. Only a change is stored, refreshed and sent.
    Value = LimitInt(0, 250, Value);
    if (Value == params.ChanSlope(ch))
        return;
    params.SetChanSlope(ch, uint16_t(Value));
    refreshChannel(ch, slopeProp, slopeChanProp[size_t(ch)]);
    SendParams();
}

void TConBasicSonar::setLockout(int Chan, int Value)
{
    const int ch = Chan & 1;
    // Lockout is kept per channel in range units. applyLockout converts it to 100 us time units,
    // bounded to 16 bits, for the block.
    Value = LimitInt(0, 50000, Value);
    if (Value == lockout[size_t(ch)])
        return;
    lockout[size_t(ch)] = uint16_t(Value);
    applyLockout(ch);
    SendParams();
}

void TConBasicSonar::applyLockout(int Chan)
{
    params.SetLockout(uint16_t(LimitInt(0, 0xFFFF, RangeToTime100Us(lockout[size_t(Chan & 1)]))));
}

void TConBasicSonar::setTilt(int Value)
{
    tiltAngle = LimitInt(90, 270, Value);
    // The tilt is held in degrees, 90 to 270, and stored in the block as steps.
    params.SetTilt(uint16_t(DegToSteps(tiltAngle)));
    SendParams();
}

void TConBasicSonar::setTxFreq(int Chan, int64_t Hz)
{
    // The transmit frequency is held between 10 kHz and 4 MHz. The local oscillator is set 455 kHz
    // above it, and its own bounds are that range shifted by 455 kHz.
    Hz = std::clamp<int64_t>(Hz, 10000, 4000000);
    params.SetTxDds(Chan, FreqToDdsWord(double(Hz), 1));
    setLoFreq(Chan, Hz + 455000);
}

void TConBasicSonar::setLoFreq(int Chan, int64_t Hz)
{
    params.SetMixDds(Chan, FreqToDdsWord(double(std::clamp<int64_t>(Hz, 465000, 4455000)), 1));
}

void TConBasicSonar::SetFreqDev(int Value)
{
    if (!IsSonar)
        return;
    const int ch = GetChannel();
    Value = LimitInt(-1000, 1000, Value);
    if (Value == freqDev[size_t(ch)])
        return;
    const TUserCfg cfg = UserCfg();
    const int tx = cfg16(cfg, Cfg::TxKHz + 2 * ch);
    // Transmit kHz plus deviation is kept at 10 or more: tx 20 with a request of -50 stores -10.
    if (tx + Value < 10)
        Value = 10 - tx;
    freqDev[size_t(ch)] = Value;
    setTxFreq(ch, kHzToHz(tx, Value));
    // Replaces the oscillator value setTxFreq just set with one from the configured mixer
    // frequency plus the deviation and 455 kHz.
    setLoFreq(ch, kHzToHz(cfg16(cfg, Cfg::MixKHz + 2 * ch), Value) + 455000);
    frequencyProp->Changed();
    SendParams();
}

QString TConBasicSonar::GetFrequencyStr(int Chan) const
{
    // Channels other than 0 and 1 have no caption.
    return Chan == 0 || Chan == 1 ? frequencyStr[size_t(Chan)] : QString();
}

void TConBasicSonar::SetFrequencyStr(int Chan, const QString& S)
{
    if (Chan == 0 || Chan == 1)
        frequencyStr[size_t(Chan)] = S;
}

QString TConBasicSonar::FrequencyCaption() const
{
    const int ch = GetChannel();
    // The operator's caption wins. Without one, the caption is the transmit DDS word read back as
    // kHz.
    if (!frequencyStr[size_t(ch)].isEmpty())
        return frequencyStr[size_t(ch)];
    return QString::number(DdsWordToFreq(params.TxDds(ch), 1) / 1000) + QStringLiteral("KHz");
}

// --- replies of the head -----------------------------------------------------------------------

void TConBasicSonar::HandleBBUser(const TConMsgView& Msg)
{
    // The base class handles the reply first. An invalid message goes no further.
    TConHead::HandleBBUser(Msg);
    if (!Msg.valid())
        return;
    const TUserCfg cfg = UserCfg();
    if (!HasTilt)
        params.SetNoTilt(1);
    if (SingleFrequency && GetChannel() == 1)
        SetChan2(false);
    if (IsDigitalSonar) {
        // With subtype byte 6 the transmit frequency is the band's first bound. Otherwise it is
        // the band's centre. The receive bands set the oscillators.
        const bool single = cfg.Bytes[Cfg::Subtype] == 6;
        const std::array<int64_t, 2> txKHz = {
            single ? cfg32(cfg, Cfg::TxBand0) / 1000 : bandCentreKHz(cfg, Cfg::TxBand0),
            single ? cfg32(cfg, Cfg::TxBand1) / 1000 : bandCentreKHz(cfg, Cfg::TxBand1)};
        for (int ch = 0; ch < ChannelCount; ++ch)
            setTxFreq(ch, kHzToHz(txKHz[size_t(ch)], freqDev[size_t(ch)]));
        setLoFreq(0, kHzToHz(bandCentreKHz(cfg, Cfg::RxBand0), freqDev[0]));
        setLoFreq(1, kHzToHz(bandCentreKHz(cfg, Cfg::RxBand1), freqDev[1]));
        frequencyProp->Changed();
        params.SetChanSlope(0, cfg16(cfg, Cfg::Slope0Digital));
        params.SetChanSlope(1, cfg16(cfg, Cfg::Slope1Digital));
        params.SetHeadType(17);
    } else {
        if (IsSonar) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                setTxFreq(ch, kHzToHz(cfg16(cfg, Cfg::TxKHz + 2 * ch), freqDev[size_t(ch)]));
                setLoFreq(ch, kHzToHz(cfg16(cfg, Cfg::MixKHz + 2 * ch), freqDev[size_t(ch)]) + 455000);
            }
            frequencyProp->Changed();
            for (int ch = 0; ch < ChannelCount; ++ch)
                params.SetChanSlope(ch, cfg16(cfg, Cfg::Slopes + 2 * ch));
        }
        params.SetHeadType(2);
    }
    // Every per-channel slope property is told to refresh, since either branch above may have set
    // the slopes.
    for (TIntProp* p : slopeChanProp)
        p->Changed();
}

bool TConBasicSonar::copyLine(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return false;
    // The line buffer is sized for the message before its bytes are copied in.
    line.reserve(Msg.Length());
    std::copy_n(Msg.data(), Msg.Length(), line.data());
    return true;
}

void TConBasicSonar::HeadDataReady(const TConMsgView& Msg)
{
    if (copyLine(Msg))
        lineReady();
}

void TConBasicSonar::lineReady()
{
    TConMsg& Line = line;
    const TConMsgView v = Line.view();
    const int type = v.u8(HeadData::HeadType);
    if (HeadData::IsSonarHeadType(type)) {
        if (IsSonar && v.has(LineAt::AdLow, 1)) {
            // The channel comes from the control word's second-channel bit. The configured offset
            // is a signed 16-bit value, and the sum is held in 0 to 255: 250 + 10 gives 255, and 5
            // - 10 gives 0.
            const int ch = (v.u8(LineAt::Control) & HeadData::CtlSecondChannel) ? 1 : 0;
            const int offset = int16_t(cfg16(UserCfg(), ch ? Cfg::AdLowOffset1 : Cfg::AdLowOffset0));
            Line.setU8(LineAt::AdLow, uint8_t(LimitInt(0, 255, v.u8(LineAt::AdLow) + offset)));
        }
        motorCheck(v);
    } else if (type == HeadData::ProfileHeadType) {
        motorCheck(v);
    }
    // The base class gets the adjusted copy, not the message that came in.
    TConHead::HeadDataReady(Line.view());
}

void TConBasicSonar::motorCheck(const TConMsgView& Line)
{
    // Either status bit raises the callback and queues the parameter block again.
    if (!(Line.u8(LineAt::Status) & StatusMotorErr))
        return;
    if (OnMotorErr)
        OnMotorErr(this, Line.Tx());
    SendParams();
}

// A replayed line sets the block the head had; the picture keeps the operator's AD settings.
void TConBasicSonar::ReplayHeadData(const TConMsgView& Msg)
{
    TSonarParamsRec b = params;
    // A block is built from the line: transmit and mixer DDS both take the line's transmit word
    // for its channel.
    const int ch = (Msg.u8(LineAt::Control) & HeadData::CtlSecondChannel) ? 1 : 0;
    const int type = Msg.u8(HeadData::HeadType);
    const uint32_t dds = Msg.u32(LineAt::TxDds);
    const bool freqDiffers = dds != b.TxDds(ch);
    b.SetHeadControls(Msg.u16(LineAt::Control));
    b.SetRangeWord(Msg.u16(LineAt::Range));
    b.SetTxDds(ch, dds);
    b.SetMixDds(ch, dds);
    b.SetChanGain(ch, Msg.u8(LineAt::Gain));
    b.SetChanSlope(ch, Msg.u16(LineAt::Slope));
    if (type == HeadData::ProfileHeadType) {
        b.SetLeftLimit(Msg.u16(LineAt::ProfileLeft));
        b.SetRightLimit(Msg.u16(LineAt::ProfileRight));
        b.SetStep(Msg.u8(LineAt::ProfileStep));
    } else if (HeadData::IsSonarHeadType(type)) {
        b.SetLeftLimit(Msg.u16(LineAt::Left));
        b.SetRightLimit(Msg.u16(LineAt::Right));
        b.SetStep(Msg.u8(LineAt::Step));
        // Bins count samples: two to a byte of 4-bit data.
        const int d = Msg.u16(LineAt::D);
        const bool eightBit = (Msg.u16(LineAt::Control) & HeadData::CtlEightBit) != 0;
        // d is 400 in 4-bit mode: 800 bins. The count is capped at 0xFFFF.
        b.SetBins(uint16_t(std::min(eightBit ? d : 2 * d, 0xFFFF)));
        // Only our own copy of the line may be written; it is the one handed on.
        if (Msg.data() == line.data() && line.view().has(LineAt::AdLow, 1)) {
            line.setU8(LineAt::AdSpan, params.ChanAdSpan(ch));
            line.setU8(LineAt::AdLow, params.ChanAdLow(ch));
        }
    } else {
        // Lines of any other head type leave the block alone.
        return;
    }
    SetParams(b);
    // The frequency property is refreshed only when the line's transmit word differs from the
    // block's.
    if (freqDiffers)
        frequencyProp->Changed();
}

// --- settings ----------------------------------------------------------------------------------

void TConBasicSonar::readRangeList()
{
    // The default gives one entry of 100. An entry that does not read, or is 0 or less, becomes
    // 10.
    const QString text = RegCtrl->ReadString(Key, QStringLiteral("RangesDM"), QStringLiteral("100"));
    rangeList.clear();
    for (const QString& item : TextFields::SplitCommaText(text)) {
        int v = 0;
        // A range of 0 or less would leave nothing to sample.
        rangeList.push_back(TextFields::ReadInt(item, v) && v > 0 ? v : 10);
    }
    if (rangeList.empty())
        rangeList.push_back(10);
}

bool TConBasicSonar::LoadFromRegistry()
{
    if (!RegCtrl || Key.isEmpty())
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    // The block is overwritten from the stored bytes before the gains are dealt with.
    reg.ReadBinary(Key, QStringLiteral("Params"), params.data(), SonarParamsRegSize);
    if (reg.BinarySize(Key, QStringLiteral("Gain")) == 2) {
        // The old form kept only the selected channel's values: both channels get them.
        namespace O = SonarParamsOffset;
        uint8_t* p = params.data();
        std::copy_n(p + O::Slope, 4, p + O::ChanSlope);
        std::fill_n(p + O::ChanWord, 4, 0);
        // Head type 5 copies four AD span bytes, each into both channel bytes. Other types copy AD
        // span, AD low and gain per channel.
        if (params.HeadType() == 5) {
            for (int k = 0; k < 4; ++k)
                p[O::ChanAdSpan + 2 * k] = p[O::ChanAdSpan + 2 * k + 1] = p[O::AdSpan + k];
        } else {
            p[O::ChanAdSpan] = p[O::ChanAdSpan + 1] = p[O::AdSpan];
            p[O::ChanAdLow] = p[O::ChanAdLow + 1] = p[O::AdLow];
            p[O::ChanGain] = p[O::SelGain];
            p[O::ChanGain + 1] = p[O::SelGain + 1];
            p[O::ChanByte57] = p[O::ChanByte57 + 1] = 0;
        }
    } else {
        reg.ReadBinary(Key, QStringLiteral("Gain"), params.data() + SonarGainsOffset, SonarGainsSize);
    }
    CheckParamsValid();

    // Stored modes above 4 are taken as 4.
    scanMode = uint8_t(std::min<int>(reg.ReadByte(Key, QStringLiteral("ScanMode"), 0), 4));
    std::array<uint8_t, 4> lock{};
    reg.ReadBinary(Key, QStringLiteral("Lockout"), lock.data(), int(lock.size()));
    // Lockout is stored as two little-endian u16, channel 0 first.
    lockout = {LE::get16(lock.data()), LE::get16(lock.data() + 2)};
    freqDev = {0, 0};
    reg.ReadIntArray(Key, QStringLiteral("FreqDev"), freqDev);
    for (int& d : freqDev)
        d = LimitInt(-1000, 1000, d);
    rotation = float(reg.ReadFloat(Key, QStringLiteral("Rotation"), 0.0));
    HeadName = reg.ReadString(Key, QStringLiteral("Name"), QString());
    readRangeList();
    // The stored index is clamped to the list just read. SetParams at the end moves it to the
    // entry nearest the block's range word.
    rangeIdx = LimitInt(0, RangeCount() - 1, reg.ReadInteger(Key, QStringLiteral("RangeIdx"), 0));
    rangeScale = params.RangeValue();
    SetUnits(uint8_t(params.RangeWord() >> HeadData::RangeUnitShift));

    const QStringList captions =
        TextFields::SplitCommaText(reg.ReadString(Key, QStringLiteral("FrequencyStr"), QString()));
    for (int ch = 0; ch < ChannelCount; ++ch)
        frequencyStr[size_t(ch)] = captions.value(ch);
    ReadNodeKey(reg, {QString(), 0, 0, atSonar, 1});
    // Cleared before reading, so entries the registry lacks stay 0. Steps, BinsPerMetre and
    // AdInterval below are cleared the same way.
    TxPulse = {};
    reg.ReadWordArray(Key, QStringLiteral("TxPulse"), TxPulse);
    resolution = LimitInt(0, 3, reg.ReadInteger(Key, QStringLiteral("Resolution"), 0));
    MaxBins = uint16_t(LimitInt(0, 0xFFFF, reg.ReadInteger(Key, QStringLiteral("MaxBins"), 800)));
    MinADInterval = uint16_t(LimitInt(0, 0xFFFF, reg.ReadInteger(Key, QStringLiteral("MinADInterval"), 10)));
    Steps = BinsPerMetre = AdInterval = {};
    reg.ReadWordArray(Key, QStringLiteral("Steps"), Steps);
    reg.ReadWordArray(Key, QStringLiteral("BinsPerMetre"), BinsPerMetre);
    reg.ReadWordArray(Key, QStringLiteral("AdInterval"), AdInterval);
    // The step comes from Steps at the stored resolution. NoTilt is cleared here, and HandleBBUser
    // sets it again for a head without tilt.
    params.SetStep(uint8_t(Steps[size_t(resolution)] & 0xFF));
    params.SetNoTilt(0);
    if (reg.ReadBool(Key, QStringLiteral("FastScan"), false))
        params.SetCtrls2(FastScanOnly);
    // Running the loaded block through SetParams brings every property and derived value in line
    // with it.
    SetParams(params);
    return true;
}

void TConBasicSonar::SaveToRegistry()
{
    // Nothing is saved without a registry key, or with head type 0, the block CheckParamsValid
    // warns about.
    if (!RegCtrl || Key.isEmpty() || params.HeadType() == 0)
        return;
    TRegistryCtrl& reg = *RegCtrl;
    // The stored block always has NoTilt cleared, whatever the connected head is.
    params.SetNoTilt(0);
    // The selected channel's fields are filled as each block goes out; filled here too, the
    // stored block does not depend on whether one went out since a channel last changed (the
    // head's configuration sets the slopes).
    SelectChannelParams(params.data());
    reg.WriteBinary(Key, QStringLiteral("Params"), params.data(), SonarParamsRegSize);
    reg.WriteBinary(Key, QStringLiteral("Gain"), params.Gains(), SonarGainsSize);
    reg.WriteByte(Key, QStringLiteral("ScanMode"), scanMode);
    std::array<uint8_t, 4> lock{};
    LE::put16(lock.data(), lockout[0]);
    LE::put16(lock.data() + 2, lockout[1]);
    reg.WriteBinary(Key, QStringLiteral("Lockout"), lock.data(), int(lock.size()));
    reg.WriteIntArray(Key, QStringLiteral("FreqDev"), freqDev);
    reg.WriteInteger(Key, QStringLiteral("RangeIdx"), rangeIdx);
    reg.WriteInteger(Key, QStringLiteral("Resolution"), resolution);
    reg.WriteString(Key, QStringLiteral("Name"), HeadName);
    reg.WriteFloat(Key, QStringLiteral("Rotation"), rotation);
    reg.WriteWordArray(Key, QStringLiteral("TxPulse"), TxPulse);
    // The second caption is written only when set. On load, captions.value gives an empty string
    // for a missing one.
    QString captions = frequencyStr[0];
    if (!frequencyStr[1].isEmpty())
        captions += QLatin1Char(',') + frequencyStr[1];
    reg.WriteString(Key, QStringLiteral("FrequencyStr"), captions);
    reg.WriteInteger(Key, QStringLiteral("MaxBins"), MaxBins);
    reg.WriteInteger(Key, QStringLiteral("MinADInterval"), MinADInterval);
    reg.WriteWordArray(Key, QStringLiteral("Steps"), Steps);
    reg.WriteWordArray(Key, QStringLiteral("BinsPerMetre"), BinsPerMetre);
    reg.WriteWordArray(Key, QStringLiteral("AdInterval"), AdInterval);
}

void TConBasicSonar::KnobChange(uint8_t Knob, int Change)
{
    if (!CanSend())
        return;
    // Knob 0 turns the gain, knob 2 the range index and knob 4 the scan width. Other knobs do
    // nothing, and each property's setter clamps the sum.
    TIntProp* p = Knob == 0 ? gainProp : Knob == 2 ? rangeIdxProp : Knob == 4 ? scanWidthProp : nullptr;
    if (p)
        p->SetValue(p->GetValue() + Change);
}
