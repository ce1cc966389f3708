/*
 * Implements the general sonar head controller on top of the basic sonar. It builds property
 * objects that read and write the parameter block for the current or a fixed channel: AD low,
 * span, their dB views, bins and control bits. Property setters funnel into SetControlWord,
 * SetAdLowSpan or setBins, which change the block and raise change notices, with
 * PushAutoSend/PopAutoSend around grouped updates. Bins and the AD interval are derived from range
 * and resolution. Configuration, aux and data replies update the block; each data line is parsed
 * once and handed to OnPing. Application settings and popup slots use names built by RegName.
 */
#include "sonar/con_sonar.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"

#include <algorithm>
#include <span>

namespace {
constexpr int AdLowFixedAt = 178;   // configuration bytes 178, 179: fixed AD low of each channel
} // namespace

std::array<TPopupClassOpener, TConSonar::PopupCount>& TConSonar::popupClasses()
{
    // One function-local table shared by every sonar controller, read when each controller binds
    // its popup slots.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

int TConSonar::ByteToDb(int Value)
{
    // Maps a byte 0..255 onto 0..80: 128 gives round(40.16) = 40.
    return RoundInt(Value * 80.0 / 255);
}

TConSonar::TConSonar(QObject* owner) : TConBasicSonar(owner)
{
    // The control-bits property reads single bits from the block but writes through
    // SetControlWord, so the mixing-bit rule and channel-change handling always apply. Bit numbers
    // are masked to 0..15.
    controlsProp = addProp(new THdControlBitsProp(
        [this](uint8_t bit) { return Params().HeadControlBit(bit); },
        [this](uint8_t bit, bool on) { SetControlWord(ControlWord().set(THdCtrls(bit & 15), on)); },
        [this] { return ControlWord(); }, [this](TCtrlSet v) { SetControlWord(v); }, this));

    // Each factory takes a channel getter: current follows chan2 each time it is called, and fixed
    // pins 0 or 1. One factory thus serves both the current-channel and the per-channel property.
    const auto lowProp = [this](std::function<int()> chan) {
        return addProp(new TIntProp([this, chan] { return GetAdLow(chan()); },
                                    [this, chan](int v) { SetAdLowSpan(v, GetAdSpan(chan()), chan()); }, this));
    };
    const auto spanProp = [this](std::function<int()> chan) {
        return addProp(new TIntProp([this, chan] { return GetAdSpan(chan()); },
                                    [this, chan](int v) { SetAdLowSpan(GetAdLow(chan()), v, chan()); }, this));
    };
    const auto dynRangeOf = [this](std::function<int()> chan) {
        return addProp(new TIntProp([this, chan] { return ByteToDb(GetAdSpan(chan())); },
                                    [this, chan](int v) {
                                        // Dynamic range 40 is kept within 9..47 and gives span
                                        // 40*255/80 = 127. SetAdLowSpan may then cut it further.
                                        SetAdLowSpan(GetAdLow(chan()), LimitInt(9, 47, v) * 255 / 80, chan());
                                    },
                                    this));
    };
    const auto sensitivityOf = [this](std::function<int()> chan) {
        return addProp(new TIntProp([this, chan] { return ByteToDb(GetAdLow(chan())); },
                                    [this, chan](int v) {
                                        // Sensitivity 80 gives low 255, which SetAdLowSpan cuts to
                                        // 250.
                                        SetAdLowSpan(LimitInt(0, 80, v) * 255 / 80, GetAdSpan(chan()), chan());
                                    },
                                    this));
    };
    const auto current = [this] { return int(GetChannel()); };
    const auto fixed = [](int ch) { return std::function<int()>([ch] { return ch; }); };

    adLowProp = lowProp(current);
    adLowChanProp = {lowProp(fixed(0)), lowProp(fixed(1))};
    dynRangeProp = dynRangeOf(current);
    sensitivityProp = sensitivityOf(current);
    adSpanProp = spanProp(current);
    adSpanChanProp = {spanProp(fixed(0)), spanProp(fixed(1))};
    dynRangeChanProp = {dynRangeOf(fixed(0)), dynRangeOf(fixed(1))};
    sensitivityChanProp = {sensitivityOf(fixed(0)), sensitivityOf(fixed(1))};
    binsProp = addProp(new TIntProp([this] { return int(Params().Bins()); }, [this](int v) { setBins(v); }, this));
    for (int k = 0; k < PopupCount; ++k) {
        popups[size_t(k)].SetName(QString::fromLatin1(PopupNames[size_t(k)]));
        popups[size_t(k)].Bind(popupClasses()[size_t(k)], this);
        popups[size_t(k)].SetParent(&PopupParent);
    }
}

TConSonar::~TConSonar()
{
    SetActive(false);
    // An open popup edits this controller: it goes now, not later.
    for (TPopupSlot& p : popups)
        p.Free();
}

// --- block and control word --------------------------------------------------------------------

void TConSonar::CheckParamsValid()
{
    // A block whose head is not a sonar is replaced with defaults before the base check.
    if (!IsSonarHead())
        block() = DefaultParams();
    TConBasicSonar::CheckParamsValid();
}

void TConSonar::SetControlWord(TCtrlSet Value)
{
    if (!IsSonarHead())
        return;
    // If both mixing bits come set, toggleadcmux is kept: pingpong is cleared first, so the second
    // test finds it off.
    if (Value.test(toggleadcmux))
        Value.reset(pingpong);
    if (Value.test(pingpong))
        Value.reset(toggleadcmux);
    // The block is written even when nothing changed. Only a flipped chan2 bit re-applies the
    // lockout and refreshes the channel-bound properties.
    const uint16_t changed = uint16_t(Value.word() ^ Params().HeadControls());
    block().SetHeadControls(Value.word());
    if (changed == 0)
        return;
    PushAutoSend();
    if (changed & TCtrlSet::mask(chan2))
        channelChanged();
    PopAutoSend();
}

void TConSonar::channelChanged()
{
    // After a channel flip, the lockout and every property showing the current channel's values
    // are refreshed.
    applyLockout(GetChannel());
    for (TProp* p : std::initializer_list<TProp*>{Gain(), adSpanProp, adLowProp, sensitivityProp, dynRangeProp,
                                                  Frequency(), FreqDev(), Lockout()})
        p->Changed();
}

void TConSonar::SetHeadControls(TCtrlSet Value)
{
    controlsProp->SetValue(Value);
}

void TConSonar::SetHeadControls2(TCtrl2Set Value)
{
    HeadControls2()->SetValue(Value);
}

void TConSonar::BinsChanged()
{
    binsProp->Changed();
}

void TConSonar::SetContinuous(bool Value)
{
    controlsProp->SetBit(cont, Value);
}

void TConSonar::SetChan2(bool Value)
{
    // A single-frequency head never gets chan2 set through this setter.
    controlsProp->SetBit(chan2, Value && !SingleFrequency);
}

uint8_t TConSonar::GetChannel() const
{
    return ControlWord().test(chan2) ? 1 : 0;
}

bool TConSonar::GetFrequency() const
{
    return ControlWord().test(chan2);
}

void TConSonar::SetFrequency(bool Value)
{
    controlsProp->SetBit(chan2, Value);
}

void TConSonar::setBins(int Value)
{
    // Bins are clamped to the 16-bit field, then sent at once.
    block().SetBins(uint16_t(LimitInt(0, 0xFFFF, Value)));
    SendParams();
}

// --- front end ---------------------------------------------------------------------------------

bool TConSonar::IsAdLowLocked(int Chan) const
{
    // Chan & 1 picks byte 178 for channel 0 and byte 179 for channel 1.
    const int fixed = UserCfg().Bytes[size_t(AdLowFixedAt + (Chan & 1))];
    // The fixed low applies only to a sonar whose byte lies in 1..249. A byte of 0 or 250..255
    // leaves the low free.
    return IsSonar && fixed >= 1 && fixed <= 249;
}

void TConSonar::SetAdLowSpan(int Low, int Span, int Chan)
{
    const int ch = Chan & 1;
    // Low 200 with span 80: the span stays within 28..149, but 200 + 80 = 280 exceeds 255, so the
    // span is cut to 55.
    Low = LimitInt(0, 250, Low);
    if (IsAdLowLocked(ch))
        Low = UserCfg().Bytes[size_t(AdLowFixedAt + ch)];
    Span = LimitInt(28, 149, Span);
    if (Low + Span > 255)
        Span = 255 - Low;
    // The change flags are taken before the block is written, so the refresh and SendGain react
    // only to real changes.
    const bool lowChanged = Low != GetAdLow(ch), spanChanged = Span != GetAdSpan(ch);
    block().SetChanAdLow(ch, uint8_t(Low));
    block().SetChanAdSpan(ch, uint8_t(Span));
    refreshFrontEnd(ch, lowChanged, spanChanged);
    if (IsSonarHead() && (lowChanged || spanChanged))
        SendGain();
}

void TConSonar::refreshFrontEnd(int Chan, bool LowChanged, bool SpanChanged)
{
    if (LowChanged) {
        // A low change refreshes the AD-low and sensitivity views; a span change refreshes the
        // span and dynamic-range views.
        refreshChannel(Chan, adLowProp, adLowChanProp[size_t(Chan)]);
        refreshChannel(Chan, sensitivityProp, sensitivityChanProp[size_t(Chan)]);
    }
    if (SpanChanged) {
        refreshChannel(Chan, adSpanProp, adSpanChanProp[size_t(Chan)]);
        refreshChannel(Chan, dynRangeProp, dynRangeChanProp[size_t(Chan)]);
    }
}

// A master's gains part (or our own block's): both channels' gain, AD low and span, slope and
// the word beside it. Bytes 57 and 58 are the profiler's and stay.
void TConSonar::SetGains(const TSonarGains& Gains)
{
    if (!IsSonarHead())
        return;
    PushAutoSend();
    bool changed = false;
    // Layout of the gains part: spans at 0 and 1, lows at 2 and 3, gain bytes at 4 and 5,
    // little-endian slopes at 8..11 and words at 12..15.
    for (int c = 0; c < ChannelCount; ++c) {
        changed |= storeGainByte(c, Gains[size_t(4 + c)]);
        changed |= GetAdLow(c) != Gains[size_t(2 + c)] || GetAdSpan(c) != Gains[size_t(c)];
        block().SetChanAdLow(c, Gains[size_t(2 + c)]);
        block().SetChanAdSpan(c, Gains[size_t(c)]);
        const uint16_t slope = LE::get16(Gains.data() + 8 + 2 * c);
        const uint16_t word = LE::get16(Gains.data() + 12 + 2 * c);
        changed |= slope != Params().ChanSlope(c) || word != Params().ChanWord(c);
        block().SetChanSlope(c, slope);
        block().SetChanWord(c, word);
    }
    // Notices go out only if some value differed, and only for the current channel's properties.
    if (changed) {
        const int ch = GetChannel();
        for (TProp* p : std::initializer_list<TProp*>{
                 Gain(), adLowProp, adSpanProp, dynRangeProp, sensitivityProp, Slope(), ch ? Gain1() : Gain0(),
                 adLowChanProp[size_t(ch)], adSpanChanProp[size_t(ch)], dynRangeChanProp[size_t(ch)],
                 sensitivityChanProp[size_t(ch)], ch ? Slope1() : Slope0()})
            p->Changed();
    }
    PopAutoSend();
}

// --- bins ----------------------------------------------------------------------------------------

void TConSonar::SetScreenLock(bool Value)
{
    // Bins are recalculated only when the lock actually changes.
    if (Value == screenLock)
        return;
    screenLock = Value;
    CalcBins();
}

void TConSonar::SetScreenBins(int Pixels)
{
    const int v = LimitInt(2, MaxScreenBins, Pixels);
    if (v == screenBins)
        return;
    screenBins = v;
    // A new width recalculates bins only while the screen lock holds.
    if (screenLock)
        CalcBins();
}

void TConSonar::CalcBins()
{
    if (!IsSonarHead())
        return;
    const int res = GetResolution();
    const double r = RangeScale() / double(UnitFactors[Units()]);   // tenths of a metre
    const double t = BinSizeToAdInterval(r);
    // The cap is the smaller of MaxBins and MaxScreenBins.
    const int cap = std::min<int>(MaxBins, MaxScreenBins);
    int bins = 0;
    int interval = AdInterval[size_t(res)];
    if (interval != 0) {
        // If t is 10000 and the fixed interval is 4, 2500 bins are asked for. With a cap of 1000
        // the interval becomes 10.
        bins = RoundInt(t / interval);
        // A fixed interval over a long range asks for more samples than a line may carry (the
        // processor refuses lines over 4096 bytes): take the most we may, spread over the range.
        if (bins > cap) {
            bins = cap;
            if (bins == 0)
                return;
            interval = RoundInt(t / bins);
        }
    } else {
        // With no fixed interval, the count comes from the screen width under lock, or else from
        // the resolution's bins per metre times the range in metres (r / 10).
        bins = screenLock ? screenBins : RoundInt(BinsPerMetre[size_t(res)] * r / 10);
        bins = std::min(bins, cap);
        if (bins <= 0)
            return;
        interval = RoundInt(t / bins);
        if (IsDigitalSonar)
            interval = std::max<int>(std::max(interval, 1), MinADInterval);
    }
    // An interval of 0 (a range of a few decimetres over many bins) would divide by zero.
    interval = LimitInt(1, 0xFFFF, interval);
    // Bins are recomputed from the final interval, so bins times interval stays near t after the
    // interval has been rounded or clamped.
    bins = LimitInt(0, 0xFFFF, RoundInt(t / interval));
    block().SetBins(uint16_t(bins));
    block().SetAdInterval(uint16_t(interval));
    binsProp->Changed();
    TConBasicSonar::CalcBins();
}

// --- replies of the head -------------------------------------------------------------------------

void TConSonar::HandleBBUser(const TConMsgView& Msg)
{
    // The base takes the configuration first, so UserCfg already holds the new bytes when the
    // fixed AD lows are applied.
    TConBasicSonar::HandleBBUser(Msg);
    if (!Msg.valid())
        return;
    for (int ch = 0; ch < ChannelCount; ++ch)
        if (IsAdLowLocked(ch))
            block().SetChanAdLow(ch, UserCfg().Bytes[size_t(AdLowFixedAt + ch)]);
    adLowProp->Changed();
    for (TIntProp* p : adLowChanProp)
        p->Changed();
    // A single-frequency head is moved back to channel 0.
    if (SingleFrequency)
        SetChan2(false);
    CalcBins();
    RefreshSetupForm();
}

void TConSonar::HandleAux(const TConMsgView& Msg)
{
    // The payload after the header goes to the aux processor with the message time. The compass
    // hook gets the message only while its popup is visible, and the base handler runs in every
    // case.
    if (Msg.valid())
        auxProc.ProcessAux(std::span<const uint8_t>(Msg.data() + ConMsgHeaderSize, size_t(Msg.PayloadSize())),
                           Msg.Time());
    if (CompassAux && PopupSlot(spCompass).Visible())
        CompassAux(Msg);
    TConHead::HandleAux(Msg);
}

// Whether we may edit the head follows who is master.
void TConSonar::ConNodeListChanged(TNodes nd)
{
    RefreshSetupForm();
    TConBasicSonar::ConNodeListChanged(nd);
}

void TConSonar::HeadDataReady(const TConMsgView& Msg)
{
    // If copyLine refuses the message, nothing follows: no parse and no notices.
    if (!copyLine(Msg))
        return;
    TConMsg& line = lineBuffer();
    // The one parse of the ping: the picture and its tools take it with OnPing.
    if (sonarProc.Process(line))
        sonarProc.ParseRecords();
    if (!sonarProc.Valid()) {
        qCDebug(lcConSonar, "Data from %d refused: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    RefreshSetupBins();
    // The guarded pointer is taken before lineReady, so the check below can see whether its
    // handlers destroyed this object.
    QPointer<TConSonar> self(this);
    lineReady();
    // A handler of OnData may have closed the pane that owns us, line buffer and all.
    if (self && OnPing) {
        const TConMsgView v = line.view();
        // The ping wraps the copied line together with the processor that has just parsed it.
        OnPing(this, v.Tx(), TSonarPing(v, sonarProc));
    }
}

void TConSonar::KnobChange(uint8_t Knob, int Change)
{
    if (CanSend()) {
        // Knob 1 steps the dynamic range and knob 3 the scan direction, and only while sending is
        // allowed. The base gets every knob regardless.
        if (Knob == 1)
            dynRangeProp->SetValue(dynRangeProp->GetValue() + Change);
        else if (Knob == 3)
            ScanDir()->SetValue(ScanDir()->GetValue() + Change);
    }
    TConBasicSonar::KnobChange(Knob, Change);
}

// --- application settings and popups -------------------------------------------------------------

void TConSonar::LoadAppSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    // RemoteGhost is read here, but SaveAppSettings does not write it.
    RemoteGhost = Reg->ReadBool(Key, RegName(QStringLiteral("RemoteGhost")), false);
    // The screen lock defaults to on; setting it recalculates bins when it changes.
    SetScreenLock(Reg->ReadBool(Key, RegName(QStringLiteral("ScreenLock")), true));
    for (TPopupSlot& p : popups)
        p.Load(*Reg, Key, RegName(QString()));
}

void TConSonar::SaveAppSettings(TRegistryCtrl* Reg, const QString& Key)
{
    // Nothing is saved while the connection replays.
    if (!Reg || Replaying())
        return;
    Reg->WriteBool(Key, RegName(QStringLiteral("ScreenLock")), screenLock);
    for (const TPopupSlot& p : popups)
        p.Save(*Reg, Key, RegName(QString()));
}

void TConSonar::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    for (TPopupSlot& p : popups)
        p.Restore(*Reg, Key, PopupParent, RegName(QString()));
}

bool TConSonar::Replaying() const
{
    const TBasicConExchange* ex = Connection();
    return ex && ex->IsReplaying();
}

void TConSonar::RefreshSetupForm()
{
    // Emits only while a setup form is open. The sidescan override also counts its own setup
    // popup.
    if (SetupFormOpen())
        emit SetupChanged();
}

void TConSonar::RefreshSetupBins()
{
    // Emits only while the Setup popup has a form.
    if (PopupSlot(spSetup).Form())
        emit SetupBinsChanged();
}
