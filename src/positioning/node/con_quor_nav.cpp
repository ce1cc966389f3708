/*
 * Runs one hub node of the navigation system: it loads and saves its parameter block in the
 * registry, pings the scheduled transponders on a timer, sends modem text, and turns the hub's raw
 * sample blocks into navigation fixes. Every parameter setter edits params.Bytes and then copies
 * them into paramsMsg, so the message always mirrors the block. Raw parts are joined into a block,
 * the block is loaded into usblProc, and the result flows through takeFix into calc and out as
 * navMsg. The ping timer stops when a ping goes and restarts when a reply arrives. Handlers may
 * delete the node, so a QPointer is checked after every callback, and inRun keeps one block's run
 * from overlapping another.
 */
#include "positioning/node/con_quor_nav.h"

#include "core/con_exchange.h"
#include "core/reg_keys.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "links/link_hooks.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/usbl/usbl_nav_fill.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Heading, pitch and roll arrive in degrees; the USBL processor takes radians.
constexpr double QuorNavDegToRad = std::numbers::pi / 180;

// Comma text of integers; an item that does not read as one gives Fallback, an empty list the
// single entry Fallback.
std::vector<int> quorNavIntList(const QString& Text, int Fallback)
{
    std::vector<int> out;
    if (!Text.isEmpty())
        for (const QString& item : Text.split(QLatin1Char(','))) {
            bool ok = false;
            const int v = QLocale::c().toInt(item.trimmed(), &ok);
            // Empty items also fall back: with Fallback 100, "50,,x, 250" gives {50, 100, 100,
            // 250}.
            out.push_back(ok ? v : Fallback);
        }
    if (out.empty())
        out.push_back(Fallback);
    return out;
}

int quorNavListValue(const std::vector<int>& List, int Index, int Fallback)
{
    // A stored index outside the list, negative included, yields Fallback: list {100, 250} at
    // index 2 gives Fallback.
    return Index >= 0 && Index < int(List.size()) ? List[size_t(Index)] : Fallback;
}

} // namespace

TConQuorNav::TConQuorNav(QObject* owner) : TConHead(owner), calc(std::make_unique<TQUORNAVCalcProcessor>())
{
    ConClass = atQuorNav;
    RemoteConnectType = 7;
    Priority = TPriority(DefaultPriority);
    SetNode(TNodes(DefaultNode));
    BuildSchedule();
    // Each property reads the stored index, writes through the clamping setter, and has a third
    // getter returning the current range or rate.
    rangeIdxProp = new TIntProp([this] { return rangeIdx; }, [this](int v) { SetRangeIdx(v); }, [this] { return range; },
                                {}, this);
    rateIdxProp = new TIntProp([this] { return ratesIdx; }, [this](int v) { SetRateIdx(v); }, [this] { return rate; },
                               {}, this);
    ranges = {DefaultRange};
    rates = {DefaultRate};
    pingTimer.setInterval(DefaultPingInterval);
    connect(&pingTimer, &QTimer::timeout, this, &TConQuorNav::PingTick);
    usblProc.SetClipMode(true);
    // PulseLen is in microseconds, so dividing by 1e6 gives seconds; GetHalfPulseSamples uses the
    // same conversion.
    usblProc.SetPulseLen(params.PulseLen() / 1e6);
    // Builds the messages from the default parameters so they are valid before any settings load.
    buildMessages();
}

TConQuorNav::~TConQuorNav()
{
    // Stopping the timer first keeps PingTick from firing while the node shuts down.
    pingTimer.stop();
    SetActive(false);
}

void TConQuorNav::buildMessages()
{
    InitMsgHeader(paramsMsg, uint16_t(ParamsMsgSize));
    SetMsgType(paramsMsg, mtQuorNavParams);
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    // The record goes from the hub's node to the console side.
    navMsg = TConMsg(uint16_t(TUSBLNavRec::MsgSize));
    navMsg.setTx(Node());
    navMsg.setRx(NodeConsole);
    SetMsgType(navMsg, mtQuorNavData);
    // navMsg is stamped with the time of the ping that produced the record.
    navMsg.setTime(pingTime);
    navRec.serialize(navMsg.data() + ConMsgHeaderSize);
    // Only the header is set here; sendCommand fills in the command byte, argument and time on
    // each send.
    InitMsgHeader(cmdMsg, uint16_t(QuorNav::CommandMsgSize));
    SetMsgType(cmdMsg, mtQuorRuvelCmd);
}

void TConQuorNav::SetQuorNavCalcProc(std::unique_ptr<TQuorNavCalc> Calc)
{
    // A null argument installs a fresh default processor, so calc is never left empty.
    calc = Calc ? std::move(Calc) : std::make_unique<TQUORNAVCalcProcessor>();
}

bool TConQuorNav::replaying() const
{
    const TBasicConExchange* ex = Connection();
    return ex && ex->IsReplaying();
}

// --- settings ----------------------------------------------------------------------------------

bool TConQuorNav::LoadSettings()
{
    if (!RegCtrl || !IsUsableKey(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    const QString paramsName = QStringLiteral("Params");
    // A blob that is missing or has another size is replaced by the defaults, and the mode is
    // reset to SBL at the same time.
    if (reg.BinarySize(Key, paramsName) != TQuorNavParams::Size) {
        const TQuorNavParams d = TQuorNavParams::Default();
        reg.WriteBinary(Key, paramsName, d.Bytes.data(), TQuorNavParams::Size);
        navMode = nm_SBL;
        reg.WriteByte(Key, QStringLiteral("QuorMode"), navMode);
    }
    TQuorNavParams p;
    reg.ReadBinary(Key, paramsName, p.Bytes.data(), TQuorNavParams::Size);
    // The separate WindowLen and PostTrigLen values override the blob only when both exist.
    if (reg.ValueExists(Key, QStringLiteral("WindowLen")) && reg.ValueExists(Key, QStringLiteral("PostTrigLen"))) {
        p.setU32(TQuorNavParams::At::WindowLen, uint32_t(reg.ReadInteger(Key, QStringLiteral("WindowLen"), 10000)));
        p.setU32(TQuorNavParams::At::PostTrigLen, uint32_t(reg.ReadInteger(Key, QStringLiteral("PostTrigLen"), 2500)));
    }
    params = p;
    const uint8_t mode = reg.ReadByte(Key, QStringLiteral("QuorMode"), nm_SBL);
    // A stored mode above nmUSBL is treated as SBL.
    SetNavMode(mode <= nmUSBL ? TQuorNavModes(mode) : nm_SBL);
    // The interval is at least 1 ms, so a zero or negative stored value cannot spin the timer.
    pingTimer.setInterval(std::max(1, reg.ReadInteger(Key, QStringLiteral("QuorPingInterval"), DefaultPingInterval)));

    ranges = quorNavIntList(reg.ReadString(Key, QStringLiteral("RangesDM"), QStringLiteral("100")), DefaultRange);
    // Kept as stored; every use checks it against the list.
    rangeIdx = reg.ReadInteger(Key, QStringLiteral("RangeIdx"), 0);
    // The range comes from the parameter block, not the list; clamping before lround keeps the int
    // conversion in range.
    range = int(std::lround(std::clamp<double>(params.Range(), -1e9, 1e9)));
    rates = quorNavIntList(reg.ReadString(Key, QStringLiteral("RatesDs"), QStringLiteral("500")), DefaultRate);
    ratesIdx = reg.ReadInteger(Key, QStringLiteral("RatesIdx"), 0);
    // The rate, by contrast, is taken from the list, falling back to DefaultRate when ratesIdx is
    // out of range.
    rate = quorNavListValue(rates, ratesIdx, DefaultRate);

    usblProc.SetPulseLen(params.PulseLen() / 1e6);
    // The band edges are normalised before the schedule is rebuilt from the freshly loaded ID set.
    applyBand();
    BuildSchedule();
    ReadNodeKey(reg, {QString(), DefaultNode, DefaultPriority, atQuorNav, 7});
    return true;
}

void TConQuorNav::SaveSettings()
{
    if (!RegCtrl || !IsUsableKey(Key))
        return;
    TRegistryCtrl& reg = *RegCtrl;
    // Only the block, both indexes, the mode and the interval are written; the range and rate
    // lists and the separate window values are not.
    reg.WriteBinary(Key, QStringLiteral("Params"), params.Bytes.data(), TQuorNavParams::Size);
    reg.WriteInteger(Key, QStringLiteral("RangeIdx"), rangeIdx);
    reg.WriteInteger(Key, QStringLiteral("RatesIdx"), ratesIdx);
    reg.WriteByte(Key, QStringLiteral("QuorMode"), navMode);
    reg.WriteInteger(Key, QStringLiteral("QuorPingInterval"), pingTimer.interval());
}

// --- activation and sending --------------------------------------------------------------------

void TConQuorNav::SetActive(bool Value)
{
    if (!Value)
        pingTimer.stop();
    // The callbacks load the settings, rebuild the messages from the loaded block, and then
    // announce both indexes and send the parameters.
    StartUp(Value, [this] { return LoadSettings(); }, [this] { buildMessages(); }, [this] {
        rangeIdxProp->Changed();
        rateIdxProp->Changed();
        TConHead::SendParams();
    });
}

void TConQuorNav::SendParams()
{
    if (Active() && CanSend() && AutoSend()) {
        DebugOut("Send Params");
        // Here the parameters are only marked; SendPending sends them.
        paramsPending = true;
    }
    TConHead::SendParams();
}

void TConQuorNav::SendPending()
{
    TConHead::SendPending();
    if (CanSend() && paramsPending) {
        // The flag is cleared before sending, so a re-entrant call does not send the block twice.
        paramsPending = false;
        SendToHead(paramsMsg.view());
        SendToPeers(paramsMsg.view());
    }
}

void TConQuorNav::ConNodeListChanged(TNodes nd)
{
    if (HasUserCfg && CanSend()) {
        DebugOut("Send Params to Peers");
        // Peers get the current block again whenever the node list changes.
        SendToPeers(paramsMsg.view());
    }
    TConHead::ConNodeListChanged(nd);
}

void TConQuorNav::HandleBBUser(const TConMsgView& Msg)
{
    TConHead::HandleBBUser(Msg);
    if (!Msg.valid() || !HasDaughterFpga || !DaughterFpgaFileExists())
        return;
    // Transponder mode is set only with a daughter FPGA file other than the plain hub file and a
    // nonzero byte 71 of the user config.
    SetTransponderMode(GetDaughterFpgaFileName() != QLatin1String(PlainHubFpgaFile) && UserCfg().Bytes[71] != 0);
}

// --- parameters --------------------------------------------------------------------------------

void TConQuorNav::SetParams(const TQuorNavParams& P)
{
    params = P;
    // Unlike the individual setters, this does not call SendParams or applyBand.
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    // The processor matches the sweep the hub is told to send, as after loading the settings.
    usblProc.SetPulseLen(params.PulseLen() / 1e6);
    usblProc.SetBandF1(params.BandF1());
    usblProc.SetBandF2(params.BandF2());
    BuildSchedule();
}

// Returns the reply wait in ms. With R=1000, VOS=1500, WindowLen=10000 and fs=100000:
// 1000/10/1.5*2 = 133.3, w = 100, t = 283.3, which beats 2w = 200 and gives 283. With
// TransponderPing on, the first term doubles and the result is 417.
int TConQuorNav::CalcReplyTimeout(double R) const
{
    const double vos = params.VOS();
    const double fs = params.SampleRate();
    // Zero VOS or sample rate, or a non-finite VOS, gives the fixed 650.
    if (vos == 0 || fs == 0 || !std::isfinite(vos))
        return 650;
    double t = R / 10 / (vos / 1000) * 2;
    if (params.TransponderPing() == 1)
        t *= 2;
    const double w = params.WindowLen() * 1000.0 / fs;
    t += w + 50;
    const double v = std::round(std::max(t, 2 * w));
    // Clamping to int range before the cast avoids overflow; a non-finite result also gives 650.
    return std::isfinite(v) ? int(std::clamp(v, -2147483648.0, 2147483647.0)) : 650;
}

void TConQuorNav::SetRange(double R)
{
    params.SetRange(float(R));
    // The timeout depends on the range, so it is recomputed before the block is sent.
    params.setU32(TQuorNavParams::At::ReplyTimeout, uint32_t(CalcReplyTimeout(R)));
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    SendParams();
}

void TConQuorNav::SetVOS(double V)
{
    usblProc.SetVOS(V);
    params.SetVOS(float(V));
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    SendParams();
}

void TConQuorNav::SetHubThreshold(double X)
{
    // The factor is scaled by half the pulse length in samples. X=2 with PulseLen 1000 µs and fs
    // 100000 stores 2*0.5*0.001*100000 = 100, clamped to the signed 16-bit range.
    const double v = std::round(X * 0.5 * params.PulseLen() / 1e6 * params.SampleRate());
    LE::put16(params.Bytes.data() + TQuorNavParams::At::HubThreshold, uint16_t(int16_t(std::clamp(v, -32768.0, 32767.0))));
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    SendParams();
}

bool TConQuorNav::SetCalcThreshold(double X)
{
    return usblProc.SetThresholdFactor(X);
}

double TConQuorNav::GetCalcThreshold() const
{
    return usblProc.Threshold();
}

double TConQuorNav::GetPeakDetect() const
{
    return usblProc.RefLevel();
}

double TConQuorNav::GetHalfPulseSamples() const
{
    return params.PulseLen() / 1e6 * 0.5 * params.SampleRate();
}

int TConQuorNav::GetSyncDetectPos() const
{
    // The pulse length in samples plus the processor's first arrival.
    return int(std::lround(double(params.PulseLen()) * params.SampleRate() / 1e6)) + usblProc.FirstArrival();
}

void TConQuorNav::SetAttitude(const TCompassRec& Rec)
{
    attitude = Rec;
    usblProc.SetAttitude(Rec.Heading * QuorNavDegToRad, Rec.Pitch * QuorNavDegToRad, Rec.Roll * QuorNavDegToRad);
}

void TConQuorNav::SetTransponderMode(bool B)
{
    params.Bytes[TQuorNavParams::At::TransponderMode] = B ? 1 : 0;
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    // The schedule depends on the transponder mode, so it is rebuilt; no send is triggered here.
    BuildSchedule();
}

void TConQuorNav::SetDataPostTrigLen(uint32_t N)
{
    params.setU32(TQuorNavParams::At::DataPostTrigLen, N);
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    SendParams();
}

void TConQuorNav::SetNavMode(TQuorNavModes M)
{
    navMode = M;
    if (OnNavMode)
        OnNavMode(this, M);
}

// The higher band edge sits 8 kHz above the lower, 4 kHz with the narrow band; equal edges
// raise BandF1.
void TConQuorNav::applyBand()
{
    const uint32_t f1 = params.BandF1(), f2 = params.BandF2();
    const uint32_t width = khz4 ? 4000 : 8000;
    // Examples: 20000/28000 with the narrow band becomes 20000/24000. 30000/20000 with the wide
    // band becomes BandF1 = 28000.
    if (f1 >= f2)
        params.setU32(TQuorNavParams::At::BandF1, f2 + width);
    else
        params.setU32(TQuorNavParams::At::BandF2, f1 + width);
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    usblProc.SetBandF1(params.BandF1());
    usblProc.SetBandF2(params.BandF2());
}

void TConQuorNav::SetkHz4BandWidth(bool B)
{
    khz4 = B;
    SetAutoSend(false);
    applyBand();
    SetAutoSend(true);
}

// --- ranges and rates --------------------------------------------------------------------------

void TConQuorNav::SetRangeIdx(int Value)
{
    if (ranges.empty())
        return;
    // The value is clamped to the list: {100, 250, 500} with Value 7 selects index 2. An unchanged
    // index returns without resending.
    const int i = LimitInt(0, int(ranges.size()) - 1, Value);
    if (i == rangeIdx)
        return;
    rangeIdx = i;
    range = quorNavListValue(ranges, i, DefaultRange);
    rangeIdxProp->Changed();
    // SetRange recomputes the reply timeout and sends the block.
    SetRange(range);
}

void TConQuorNav::SetRateIdx(int Value)
{
    if (rates.empty())
        return;
    const int i = LimitInt(0, int(rates.size()) - 1, Value);
    if (i == ratesIdx)
        return;
    ratesIdx = i;
    rate = quorNavListValue(rates, i, DefaultRate);
    // A listed rate of 0 or less still gives a 1 ms interval.
    pingTimer.setInterval(std::max(1, rate));
    rateIdxProp->Changed();
}

// --- pinging -----------------------------------------------------------------------------------

void TConQuorNav::BuildSchedule()
{
    // ID 0 is scheduled only when a responder is present. IDs 1 to 15 are scheduled only when
    // TransponderMode is 1 and carry the ID code index. An empty schedule leaves scheduleIdx at
    // -1, and PingTick then does nothing.
    schedule.clear();
    scheduleIdx = -1;
    for (int id = 0; id < 16; ++id) {
        if (!params.InIDSet(id))
            continue;
        if (id == 0 && ResponderPresent)
            schedule.push_back(QuorNav::PingEntry(0, 0));
        else if (id > 0 && params.TransponderMode() == 1)
            schedule.push_back(QuorNav::PingEntry(id, params.IDCodeIdx()));
    }
    if (!schedule.empty())
        scheduleIdx = 0;
}

void TConQuorNav::SetPingTimerEnabled(bool B)
{
    if (B)
        pingTimer.start();
    else
        pingTimer.stop();
}

void TConQuorNav::setTransponderPing(bool On)
{
    // An unchanged flag returns early, so no resend happens on every tick.
    if (params.TransponderPing() == (On ? 1 : 0))
        return;
    params.Bytes[TQuorNavParams::At::TransponderPing] = On ? 1 : 0;
    params.setU32(TQuorNavParams::At::ReplyTimeout, uint32_t(CalcReplyTimeout(params.Range())));
    paramsMsg.setBytes(ConMsgHeaderSize, params.Bytes.data(), params.Bytes.size());
    SendParams();
    // Flushing now sends any changed block ahead of the ping command that follows.
    SendPending();
}

void TConQuorNav::PingTick()
{
    if (Paused || schedule.empty())
        return;
    // A scheduled ping ends modem mode, which also clears Paused.
    if (modemMode)
        SetModemMode(false);
    if (scheduleIdx < 0 || scheduleIdx >= int(schedule.size()))
        scheduleIdx = 0;
    // The schedule's first entry pings with the transponder flag off and every later entry with it
    // on.
    setTransponderPing(scheduleIdx > 0);
    const TQuor100PingEntry entry = schedule[size_t(scheduleIdx)];
    // Round robin: with three entries the order is 0, 1, 2, 0.
    scheduleIdx = (scheduleIdx + 1) % int(schedule.size());
    // Waiting before the ping goes: a hub may answer before the send returns.
    awaitingReply = true;
    // The timer stays stopped until HeadDataReady restarts it on a reply.
    pingTimer.stop();
    sendCommand(QuorNav::CmdPing, entry.data());
    if (OnNavPingID)
        OnNavPingID(this, LE::get16(entry.data()));
}

void TConQuorNav::sendCommand(uint8_t Cmd, const uint8_t* Arg)
{
    cmdMsg.setTime(GetNow());
    cmdMsg.setU8(QuorNav::CommandAt, Cmd);
    // Arg must hold PingEntrySize bytes.
    cmdMsg.setBytes(QuorNav::ArgumentAt, Arg, QuorNav::PingEntrySize);
    SendToHead(cmdMsg.view());
}

// --- modem -------------------------------------------------------------------------------------

void TConQuorNav::SetModemMode(bool B)
{
    modemMode = B;
    // Modem mode pauses pinging until a ping or a "png\n" text ends it.
    Paused = B;
    if (OnModemModeEvent)
        OnModemModeEvent(this);
}

void TConQuorNav::SendModemText(const QString& S)
{
    SetModemMode(S != QLatin1String("png\n"));
    modemText = S.left(QuorNav::MaxModemChars);
    const std::array<uint8_t, QuorNav::PingEntrySize> arg = QuorNav::ModemTextArgument(modemText);
    // A modem reply runs on for the sync symbol and 32 more of 25 ms behind the pulse.
    if (modemMode)
        SetDataPostTrigLen(uint32_t(std::lround(params.SampleRate() * 25.0 / 1000 * 33)));
    else
        SetDataPostTrigLen(0);
    sendCommand(QuorNav::CmdModemText, arg.data());
}

// --- messages ----------------------------------------------------------------------------------

void TConQuorNav::Write(const TConMsgView& Msg)
{
    if (Msg.valid()) {
        if (Msg.MsgType() == mtQuorNavData)
            HeadDataReady(Msg);
        else if (Msg.MsgType() == mtQuorNavRuvelHsData)
            handleRawPart(Msg);
    }
    TConHead::Write(Msg);
}

void TConQuorNav::HeadDataReady(const TConMsgView& Msg)
{
    // A record shorter than TUSBLNavRec::MsgSize is logged, not decoded, yet it still ends the
    // wait below.
    if (Msg.valid() && Msg.Length() >= TUSBLNavRec::MsgSize) {
        lastReply = TUSBLNavRec::deserialize(Msg);
        bool pass = true, fresh = false;
        // During a recomputing replay, only the record flagged fresh by runRaw passes, and the
        // flag is consumed here.
        if (replaying() && ReplayRecompute) {
            pass = fresh = ReplayFresh;
            ReplayFresh = false;
        }
        QPointer<TConQuorNav> self(this);
        if (pass) {
            TConHead::HeadDataReady(Msg);
            // The record computed afresh goes on marked so: computing it again would step the
            // filter twice on one observation and lose the ship's move since the last ping.
            if (self && OnNavFix)
                OnNavFix(this, Msg, fixOf(navRec, fresh));
        }
        // A handler may have deleted the node; returning avoids touching the timer of a destroyed
        // object.
        if (!self)
            return;
    } else if (Msg.valid()) {
        DebugOut("Short navigation record from %d: %d bytes", int(Msg.Tx()), int(Msg.Length()));
    }
    // A reply, whole or not, ends the wait: the next ping may go.
    pingTimer.start();
    awaitingReply = false;
}

void TConQuorNav::handleRawPart(const TConMsgView& Msg)
{
    // A part that arrives while a block is processed (a handler of this node's events sent it)
    // waits until the run is over: the run owns the processor's sample matrix.
    if (inRun) {
        // Held parts are capped at MaxHeldParts; any further part is dropped.
        if (heldParts.size() >= MaxHeldParts) {
            DebugOut("Raw part held back past %d parts, dropped", int(MaxHeldParts));
            return;
        }
        heldParts.push_back(TConMsg::copyOf(Msg));
        return;
    }
    QPointer<TConQuorNav> self(this);
    takeRawPart(Msg);
    // Held parts are drained in arrival order, stopping if the node is gone or a new run has
    // begun.
    while (self && !inRun && !heldParts.empty()) {
        const TConMsg m = std::move(heldParts.front());
        heldParts.pop_front();
        takeRawPart(m.view());
    }
}

void TConQuorNav::takeRawPart(const TConMsgView& Msg)
{
    if (LogRaw)
        if (TBasicConExchange* ex = Connection())
            ex->LogMsg(Msg);
    // A part starts a block when its index is 0 and it is not an abort.
    const bool first = SeqPartIndex(Msg.Seq()) == 0 && !SeqIsAbort(Msg.Seq());
    const TQuorNavRawJoin::TPart part =
        rawJoin.Add(Msg.Seq(), Msg.data() + ConMsgHeaderSize, size_t(Msg.PayloadSize()),
                    uint32_t(std::max(TQuorNavRawBlock::HeaderSize(Revision()), 0)));
    if (!rawJoin.Trace().isEmpty())
        DebugOut(rawJoin.Trace());
    if (first && rawJoin.Collecting()) {
        // The ping time is taken from the first part's message time.
        pingTime = Msg.Time();
        navMsg.setTime(pingTime);
    }
    if (part != TQuorNavRawJoin::rjComplete)
        return;
    QPointer<TConQuorNav> self(this);
    SendPending();
    // SendPending can reach handlers, so the block is processed only if the node survived.
    if (self)
        ProcessRaw(rawJoin.Data(), rawJoin.Size());
}

// --- processing --------------------------------------------------------------------------------

void TConQuorNav::ProcessRaw(const uint8_t* Block, size_t Size)
{
    if (inRun) {
        DebugOut("A block while one is processed: not processed");
        return;
    }
    inRun = true;
    QPointer<TConQuorNav> self(this);
    runRaw(Block, Size);
    // inRun is cleared only on a live object; clearing it on a deleted one would write freed
    // memory.
    if (self)
        inRun = false;
}

void TConQuorNav::runRaw(const uint8_t* Block, size_t Size)
{
    TQuorNavRawBlock hdr;
    if (hdr.Parse(Block, Size, Revision()) != TQuorNavRawBlock::rbOk) {
        DebugOut(hdr.Trace());
        return;   // nothing processed, nothing sent
    }
    // The header's unsigned rate is capped at the int maximum.
    hdrSampleRate = int(std::min<uint32_t>(hdr.SampleRate(), 2147483647u));
    sampleCount = int(hdr.SampleCount());
    // LoadInto reports whether the block carries modem data.
    const bool modem = hdr.LoadInto(usblProc);

    QPointer<TConQuorNav> self(this);
    if (OnRawHsData)
        OnRawHsData(this, hdr, hdr.SampleData());
    if (!self)
        return;
    const int64_t d = hdr.RefPos();
    // A reference position below 1 means the run found no reference pulse.
    if (d < 1) {
        // A failed run: this block's ping, no fix (never the previous record under a new time).
        LinkBeep();
        result = TUSBLResult{};
        navRec = NavRecFromResult(result, hdr.PingID(), pingTime);
        takeFix();
    } else {
        processUSBL(hdr.PingID(), d);
    }
    // These flags make HeadDataReady pass the record once as a fresh replay result.
    ReplayFresh = ReplayRecompute = replaying();
    // The modem's owner decodes at this block's arrival, which the run above found.
    if (modem) {
        if (OnModemEvent)
            OnModemEvent(this);
        if (!self)
            return;
        if (modemMode) {
            // The acknowledgement carries an all-zero argument.
            const std::array<uint8_t, QuorNav::PingEntrySize> zero{};
            sendCommand(QuorNav::CmdModemAck, zero.data());
        }
    }
    // A record is sent for every parsed block, a failed run included.
    sendNavRecord();
}

void TConQuorNav::processUSBL(uint16_t PingID, int64_t RefPos)
{
    result = TUSBLResult{};
    // Pings to IDs above 0 are treated as two-way.
    usblProc.SetTwoWay(PingID > 0);
    usblProc.Process(hdrSampleRate, sampleCount, RefPos, pingTime, result);
    navRec = NavRecFromResult(result, PingID, pingTime);
    takeFix();
}

// The calculation takes the record; only a fix it used gives the record a target position.
void TConQuorNav::takeFix()
{
    calc->InputRec = navRec;
    updateFixValid();
    updateNav();
    if (!fixValid)
        return;
    navRec.TargetLat = calc->FiltTargetCoord.Geog.Lat;
    navRec.TargetLon = calc->FiltTargetCoord.Geog.Lon;
    navRec.TargetHeight = calc->FiltTargetCoord.Geog.Height;
}

void TConQuorNav::updateFixValid()
{
    // A fix counts only for a USBL fix type with a spread of at most 3.5.
    fixValid = calc->InputRec.FixType == TUSBLNavRec::FixTypeUsbl && calc->InputRec.Spread <= 3.5f;
}

void TConQuorNav::updateNav()
{
    // Weights of baselines 1 to 3 from the processor's last run.
    updateNav({usblProc.Baseline(1).Weight, usblProc.Baseline(2).Weight, usblProc.Baseline(3).Weight});
}

void TConQuorNav::updateNav(const std::array<double, 3>& Weights)
{
    if (!fixValid) {
        relPos = {};
        targetPos = {};
        return;
    }
    const double q = calc->InputRec.Quality;
    // Each baseline's sigma is its weight times the record's quality; the spread is the fourth
    // entry.
    calc->ObsSigma = {Weights[0] * q, Weights[1] * q, Weights[2] * q, double(calc->InputRec.Spread)};
    calc->UpdateFix(calc->InputRec);
    // Without the LSQ filter, the raw coordinates are used as the filtered ones.
    if (!LSQFilter) {
        calc->FiltTargetCoord = calc->RawTargetCoord;
        calc->FiltShipRelCoord = calc->RawShipRelCoord;
    }
    const TGridPosRec& t = calc->FiltTargetCoord.Grid.Grid;
    targetPos = {t.Easting, t.Northing, t.Height};
    const TGridPosRec& r = calc->FiltShipRelCoord.Grid.Grid;
    relPos = {r.Easting, r.Northing, r.Height};
}

TQuorNavFix TConQuorNav::ReplayNavRecord(const TConMsgView& Msg)
{
    if (!calc->StoreNavMessage(Msg, true))
        return fixOf(calc->InputRec, false);
    TUSBLNavRec& rec = calc->InputRec;
    // For revision 4 or older, the low byte of the ping ID becomes the reply flag as 0 or 1 and
    // the high byte is kept: 0x0305 with the flag set becomes 0x0301.
    if (Revision() <= 4)
        rec.PingID = uint16_t((rec.PingID & 0xFF00) | (rec.ReplyFlag != 0 ? 1 : 0));
    updateFixValid();
    // The processor did not see this ping: the record's own arrival angles weigh it, as the
    // run that made it did.
    updateNav({TUSBLProcessor::BaselineWeight(rec.Angle1), TUSBLProcessor::BaselineWeight(rec.Angle2),
               TUSBLProcessor::BaselineWeight(rec.Angle3)});
    return fixOf(rec, false);
}

TQuorNavFix TConQuorNav::FixToShow(const TConMsgView& Msg, const TQuorNavFix& Fix, bool Replaying)
{
    // Live fixes and fresh replayed ones are shown as they are; other replayed records are
    // computed from the message.
    return Replaying && !Fix.ReplayFresh ? ReplayNavRecord(Msg) : Fix;
}

TQuorNavFix TConQuorNav::fixOf(const TUSBLNavRec& Rec, bool Fresh) const
{
    TQuorNavFix f;
    f.Rec = Rec;
    // Everything except Rec and Fresh is taken from the node's latest state, not from Rec.
    f.Valid = fixValid;
    f.RelPos = relPos;
    f.TargetPos = targetPos;
    f.FiltTarget = calc->FiltTargetCoord;
    f.ErrEst = calc->InputRec.ErrEst;
    f.Detection = result.Detection;
    f.Quality = result.Quality;
    f.PeakDetect = GetPeakDetect();
    f.CalcThreshold = GetCalcThreshold();
    f.ReplayFresh = Fresh;
    return f;
}

void TConQuorNav::sendNavRecord()
{
    // The latest navRec is serialised again here so the message carries this block's result.
    navRec.serialize(navMsg.data() + ConMsgHeaderSize);
    navMsg.setTime(pingTime);
    if (TBasicConExchange* ex = Connection())
        ex->Send(nullptr, Node(), false, navMsg.view());
}
