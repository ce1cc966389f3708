/*
 * Drives a profiling sonar head as a master, with a second head as its slave. The master keeps the
 * parameter block and exposes the head control word, the second control word and the per-channel
 * AGC, filter and threshold values as properties. The slave is created and owned by the master. It
 * receives a copy of each block sent, mirrored when the mirror bit is set, and it receives the
 * master's gains. Lines from both heads are copied, parsed and checked for sync error flags, then
 * passed on once through the master to OnPrfData. Each head's enable flag gates its timer, alive
 * handling and data requests. The sync bits go out only while both heads are enabled.
 */
#include "instruments/profiler/con_profiler.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "instruments/common/instruments_log.h"

#include <algorithm>

namespace {

// A full turn in bearing steps, the value that MirrorStep reflects about.
constexpr int ConProfilerTurn = HeadData::BearingSteps;
// The ping and scan sync bits, which are stripped from what is sent unless both heads are enabled.
constexpr uint16_t ConProfilerSyncBits = TPrfCtrlSet::mask(p_PingSync) | TPrfCtrlSet::mask(p_ScanSync);
// The status sub-record: sync error flags in its byte 9.
constexpr int ConProfilerStatusType = 1, ConProfilerStatusFlags = 9;

// A line into our own buffer, reused while lines keep their size.
bool conProfilerCopy(TConMsg& To, const TConMsgView& From)
{
    // An invalid line is not copied and is reported as refused.
    if (!From.valid())
        return false;
    To.reserve(From.Length());
    std::copy_n(From.data(), From.Length(), To.data());
    return true;
}

} // namespace

// --- the slave -------------------------------------------------------------------------------

TConSlaveProfiler::TConSlaveProfiler(TConProfiler* owner) : TConHead(owner), master(owner)
{
    Q_ASSERT(owner);
    // The command messages are built here with the node known at construction. SetActive builds
    // them again once the node has been read from the settings.
    buildCommandMessages();
}

TConSlaveProfiler::~TConSlaveProfiler()
{
    SetActive(false);
}

int TConSlaveProfiler::MirrorStep(int s)
{
    // With a turn of T steps, step s maps to T - s. A step above T, such as T + 10, would give
    // -10, so it maps to 2T - s, which is T - 10.
    const int m = ConProfilerTurn - s;
    return m < 0 ? 2 * ConProfilerTurn - s : m;
}

void TConSlaveProfiler::buildCommandMessages()
{
    InitHeadCommand(msgParams, HeadCommand::Params, HeadCommand::ParamsLength, Node());
    InitHeadCommand(msgGains, HeadCommand::Gains, HeadCommand::GainsLength, Node());
}

void TConSlaveProfiler::SetActive(bool Value)
{
    // Settings are read only on the change to active. A missing key leaves Ready false, but the
    // base call below still activates the head.
    if (Value && !Active()) {
        if (LoadFromRegistry()) {
            buildCommandMessages();
            Ready = true;
            SetAutoSend(true);
        } else {
            Ready = false;
        }
    }
    TConHead::SetActive(Value);
}

bool TConSlaveProfiler::LoadFromRegistry()
{
    // No key is no slave: nothing read, and the pair runs as a master alone.
    if (!RegCtrl || Key.isEmpty()) {
        // Without a key, the master's slave enable is fed false; with a key, it is fed the stored
        // Enabled value below.
        master->setSlaveEnableFromKey(false);
        return false;
    }
    TRegistryCtrl& reg = *RegCtrl;
    Name = reg.ReadString(Key, QStringLiteral("Name"), QString());
    // Node and priority are clamped to 0..255 before the casts, so a stored 300 reads as 255.
    SetNode(TNodes(LimitInt(0, 255, reg.ReadInteger(Key, QStringLiteral("Node"), 0))));
    Priority = TPriority(LimitInt(0, 255, reg.ReadInteger(Key, QStringLiteral("Priority"), 0)));
    SetLocation(reg.ReadString(Key, QStringLiteral("Location"), QString()));
    master->setSlaveEnableFromKey(reg.ReadBool(Key, QStringLiteral("Enabled"), true));
    return true;
}

void TConSlaveProfiler::SaveToRegistry()
{
    // Nothing is written without a store and a key, or while the block's head type is still 0.
    if (!RegCtrl || Key.isEmpty() || block.HeadType() == 0)
        return;
    RegCtrl->WriteString(Key, QStringLiteral("Name"), Name);
    RegCtrl->WriteBool(Key, QStringLiteral("Enabled"), master->GetSlaveEnable());
}

void TConSlaveProfiler::SetParams(const TSonarParamsRec& Block)
{
    // The block is stored and prepared for the slave head, then sent. SendParams queues it only
    // when the head is active, able to send and auto-sending.
    block = Block;
    MirrorParams();
    SendParams();
}

void TConSlaveProfiler::MirrorParams()
{
    TPrfCtrlSet c(block.HeadControls());
    // The slave's copy never carries the master bit, because it is cleared here whatever the
    // master's block held.
    c.reset(p_Master);
    if (c.test(p_Mirror)) {
        // With mirror set, the direction bit flips and the limits swap sides. The new right limit
        // is the mirror of the old left limit, and the new left limit is the mirror of the old
        // right limit.
        c.set(p_right, !c.test(p_right));
        const int left = block.LeftLimit(), right = block.RightLimit();
        block.SetRightLimit(uint16_t(MirrorStep(left)));
        block.SetLeftLimit(uint16_t(MirrorStep(right)));
    }
    block.SetHeadControls(c.word());
}

void TConSlaveProfiler::SetGains(const TSonarGains& Gains)
{
    block.SetGains(Gains.data());
    // The gains are always stored in the block. They are queued for SendPending only while the
    // head is active, able to send and auto-sending.
    if (Active() && CanSend() && AutoSend()) {
        msgGains.setBytes(HeadCommand::PayloadOffset, block.Gains(), SonarGainsSize);
        gainsPending = true;
    }
}

void TConSlaveProfiler::fillParamsMsg()
{
    SelectChannelParams(block.data());
    msgParams.setBytes(HeadCommand::PayloadOffset, block.data(), SonarParamsSize);
}

void TConSlaveProfiler::SendParams()
{
    if (Active() && CanSend() && AutoSend()) {
        qCDebug(lcInstruments) << "Send Params";
        fillParamsMsg();
        paramsPending = true;
    }
    // The base call runs whether or not a send was queued here.
    TConHead::SendParams();
}

void TConSlaveProfiler::SendGain()
{
    // The slave's gains follow the master's (SetGains); its own event is not linked.
}

void TConSlaveProfiler::SendPending()
{
    // The base's pending sends go first; this head's own messages follow only when sending is
    // possible.
    TConHead::SendPending();
    if (!CanSend())
        return;
    // Copies go out: a receiver that makes us queue again would rewrite the message.
    if (paramsPending) {
        // A params message also clears pending gains, because the block copied into it includes
        // its gains part. The gains branch below is then skipped.
        paramsPending = gainsPending = false;
        // The message is refilled at send time, so it carries the block as it stands now rather
        // than when it was queued.
        fillParamsMsg();
        const TConMsg out = msgParams;
        SendToHead(out);
        SendToPeers(out);
    }
    if (gainsPending) {
        gainsPending = false;
        const TConMsg out = msgGains;
        SendToHead(out);
        SendToPeers(out);
    }
}

void TConSlaveProfiler::TimerTick(QObject* Sender)
{
    // While the slave is disabled, its timeout is reset on each tick instead of being counted.
    if (master->GetSlaveEnable())
        TConHead::TimerTick(Sender);
    else
        ResetTimeout();
}

void TConSlaveProfiler::HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive)
{
    if (master->GetSlaveEnable())
        TConHead::HandleAlive(Msg, Alive);
    else
        ResetTimeout();
}

void TConSlaveProfiler::RequestData()
{
    // A disabled slave is not asked for data.
    if (master->GetSlaveEnable())
        TConHead::RequestData();
}

void TConSlaveProfiler::HeadDataReady(const TConMsgView& Msg)
{
    // Parsing works on the slave's own copy, so the received line stays as it came and can be
    // logged unchanged.
    if (!conProfilerCopy(dataCopy, Msg))
        return;
    // Records are parsed only when Process accepts the copy. Valid then decides whether the line
    // goes any further.
    if (processor.Process(dataCopy))
        processor.ParseRecords();
    if (!processor.Valid()) {
        qCDebug(lcInstruments, "Slave data from %d refused: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    // Sync error flags are reported with the slave as the sender.
    master->syncErrors(this, processor, Msg.Tx());
    // Logged and raised once, by the master: the line as it came, and our parsed copy.
    master->slaveLineReady(Msg, dataCopy.view());
}

// --- the master ------------------------------------------------------------------------------

std::array<TPopupClassOpener, TConProfiler::PopupCount>& TConProfiler::popupClasses()
{
    // A single function-static table, shared by every profiler controller and bound to each one's
    // popups in the constructor.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TSonarParamsRec TConProfiler::DefaultProfilerParams()
{
    // The block that CheckParamsValid installs when the head's block is not a profiler's.
    static constexpr std::array<uint8_t, SonarParamsSize> bytes = {
        0x04, 0x03, 0x05, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0x1E, 0x00, 0x14, 0x00, 0x00, 0x00, 0xFF, 0x18, 0x1C,
        0x01, 0x64, 0x64, 0x64, 0x00, 0x64, 0x00, 0x19, 0x10, 0x1E, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xF4, 0x01, 0x40, 0x06, 0x00, 0x00, 0x00, 0x00,
        // gains part
        0x1C, 0x1C, 0x01, 0x01, 0x64, 0x64, 0x64, 0x64, 0x64, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00};
    TSonarParamsRec p;
    p.assign(bytes.data(), bytes.size());
    return p;
}

TConProfiler::TConProfiler(QObject* owner) : TConBasicSonar(owner)
{
    // Bit numbers are masked to 0..15 before they index the 16-bit control words.
    prfControlsProp = addProp(new TPrfHdControlBitsProp(
        [this](uint8_t bit) { return PrfHeadControlWord().test(TPrfHdCtrls(bit & 15)); },
        [this](uint8_t bit, bool on) { SetPrfHeadControlBit(bit, on); }, [this] { return PrfHeadControlWord(); },
        [this](TPrfCtrlSet v) { SetPrfHeadControls(v); },
        [this](uint16_t set, uint16_t clear) { ModifyPrfHeadControls(set, clear); }, this));
    prfControls2Prop = addProp(new TPrfControl2BitsProp(
        [this](uint8_t bit) { return PrfControls2Word().test(TPrfCtrls2(bit & 15)); },
        [this](uint8_t bit, bool on) { SetPrfControls2(PrfControls2Word().set(TPrfCtrls2(bit & 15), on)); },
        [this] { return PrfControls2Word(); }, [this](TPrfCtrl2Set v) { SetPrfControls2(v); }, this));

    // current reads the selected channel at each access, while fixed pins channel 0 or 1. Each
    // value therefore gets one property that follows the channel switch and one property per
    // channel.
    const auto current = [this] { return int(GetChannel()); };
    using TChanOf = std::function<int()>;
    const auto fixed = [](int ch) { return TChanOf([ch] { return ch; }); };
    const auto agcOf = [this](TChanOf chan) {
        return addProp(new TIntProp([this, chan] { return GetAgcSetpointPct(chan()); },
                                    [this, chan](int v) { SetChanAgcSetpoint(chan(), v); }, this));
    };
    const auto filterOf = [this](TChanOf chan) {
        return addProp(new TIntProp([this, chan] { return GetAgcFilterGain(chan()); },
                                    [this, chan](int v) { SetChanAgcFilterGain(chan(), v); }, this));
    };
    const auto thresholdOf = [this](TChanOf chan) {
        return addProp(new TIntProp([this, chan] { return GetADCThreshold(chan()); },
                                    [this, chan](int v) { SetChanADCThreshold(chan(), v); }, this));
    };
    agcSetpointProp = agcOf(current);
    agcSetpointChanProp = {agcOf(fixed(0)), agcOf(fixed(1))};
    agcFilterGainProp = filterOf(current);
    agcFilterGainChanProp = {filterOf(fixed(0)), filterOf(fixed(1))};
    adcThresholdProp = thresholdOf(current);
    adcThresholdChanProp = {thresholdOf(fixed(0)), thresholdOf(fixed(1))};
    // The slave scan direction can only be read: its setter ignores the value.
    slaveScanDirProp = addProp(new TIntProp([this] { return GetSlaveScanDir(); }, [](int) {}, this));
    masterEnableProp =
        addProp(new TBooProp([this] { return masterEnable; }, [this](bool v) { SetMasterEnable(v); }, {}, this));
    slaveEnableProp =
        addProp(new TBooProp([this] { return slaveEnable; }, [this](bool v) { SetSlaveEnable(v); }, {}, this));

    popups.Bind(PopupNames, popupClasses(), this, &PopupParent);
    // The slave is owned by this controller and deleted in the destructor.
    slave = new TConSlaveProfiler(this);
}

TConProfiler::~TConProfiler()
{
    // Deactivation comes first, and it deactivates the slave too; then the popups are freed, then
    // the slave is deleted.
    SetActive(false);
    // An open popup edits this controller: it goes now, not later.
    popups.Free();
    delete slave;
    slave = nullptr;
}

// --- activation and the node protocol -----------------------------------------------------------

void TConProfiler::SetActive(bool Value)
{
    const bool was = Active();
    // On the master's activation, and before the base call, an inactive slave is handed the
    // master's store, connection, clock, timers and event handlers, so its events reach the same
    // listeners.
    if (Value && !was && slave && !slave->Active()) {
        slave->RegCtrl = RegCtrl;
        slave->SetConnection(Connection());
        slave->TimeNow = TimeNow;
        slave->TimerList = TimerList;
        slave->OnInvalidate = OnInvalidate;
        slave->OnParams = OnParams;
        slave->OnVersion = OnVersion;
        slave->OnBBUser = OnBBUser;
        slave->OnAlive = OnAlive;
        slave->OnMaster = OnMaster;
        slave->OnTimeout = OnTimeout;
    }
    TConBasicSonar::SetActive(Value);
    // Nothing more happens when the state did not change, for example on a repeated
    // SetActive(true).
    if (Active() == was)
        return;
    if (slave)
        slave->SetActive(Value);
    // Both heads' nodes are announced to OnHeadEnable.
    if (OnHeadEnable) {
        OnHeadEnable(this, Node());
        if (slave)
            OnHeadEnable(this, slave->Node());
    }
}

void TConProfiler::TimerTick(QObject* Sender)
{
    // While the master is disabled, its timeout is reset on each tick instead of being counted.
    if (masterEnable)
        TConBasicSonar::TimerTick(Sender);
    else
        ResetTimeout();
}

void TConProfiler::HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive)
{
    if (masterEnable)
        TConBasicSonar::HandleAlive(Msg, Alive);
    else
        ResetTimeout();
}

void TConProfiler::RequestData()
{
    if (masterEnable)
        TConBasicSonar::RequestData();
}

void TConProfiler::ConNodeListChanged(TNodes nd)
{
    // Listeners are told that the setup changed only while the setup or AGC popup is open.
    if (PopupSlot(ppSetup).Form() || PopupSlot(ppAgc).Form())
        emit SetupChanged();
    TConBasicSonar::ConNodeListChanged(nd);
}

// A peer master's block or gains: the second control word has no base form, so its listeners
// are told here.
void TConProfiler::Write(const TConMsgView& Msg)
{
    // Word41 is read before and after the base writes the block, and only a difference notifies.
    const uint16_t controls2 = Params().Word41();
    TConBasicSonar::Write(Msg);
    if (Params().Word41() != controls2)
        prfControls2Prop->Changed();
}

void TConProfiler::CheckParamsValid()
{
    // A block from a head that is not a profiler is replaced by the defaults before the base check
    // runs.
    if (!IsProfilerHead())
        block() = DefaultProfilerParams();
    TConBasicSonar::CheckParamsValid();
}

void TConProfiler::HandleBBUser(const TConMsgView& Msg)
{
    TConBasicSonar::HandleBBUser(Msg);
    if (!Msg.valid())
        return;
    // After a valid reply, the block is marked as a profiler's. A single-frequency head then has
    // channel 2 switched off.
    block().SetHeadType(ProfilerHeadType);
    if (SingleFrequency)
        prfControlsProp->SetBit(p_chan2, false);
}

// --- lines -----------------------------------------------------------------------------------------

void TConProfiler::HeadDataReady(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    // Lines from other nodes are not copied or parsed here. They go to the base and to OnPrfData
    // as they came.
    if (Msg.Tx() != Node()) {
        // Another head's line, parsed by its own processor.
        TConBasicSonar::HeadDataReady(Msg);
        firePrfData(Msg.Tx(), Msg);
        return;
    }
    // The line was checked as valid above, so this copy cannot be refused and its result is not
    // needed.
    conProfilerCopy(dataCopy, Msg);
    if (processor.Process(dataCopy))
        processor.ParseRecords();
    if (!processor.Valid()) {
        qCDebug(lcInstruments, "Data from %d refused: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    syncErrors(this, processor, Msg.Tx());
    // The log keeps the line as it came; the application gets the parsed copy.
    TConBasicSonar::HeadDataReady(Msg);
    firePrfData(Msg.Tx(), dataCopy.view());
}

void TConProfiler::slaveLineReady(const TConMsgView& Received, const TConMsgView& Parsed)
{
    // The slave's line is logged through the base as it was received, and the parsed copy goes to
    // the listeners with the slave's node as Tx.
    TConBasicSonar::HeadDataReady(Received);
    firePrfData(Received.Tx(), Parsed);
}

void TConProfiler::firePrfData(TNodes Tx, const TConMsgView& Msg)
{
    if (OnPrfData)
        OnPrfData(this, Tx, Msg);
}

void TConProfiler::syncErrors(TConHead* Sender, const TProfileProcessor& P, TNodes Tx)
{
    // Looks for the status sub-record of type 1; a line without one reports nothing.
    const uint8_t* status = P.Record(ConProfilerStatusType);
    if (!status)
        return;
    const uint8_t flags = status[ConProfilerStatusFlags];
    // Bit 0 of the flags byte raises OnPingSyncErr and bit 1 raises OnSyncErr. Both can fire for
    // one line, for example when the flags are 3.
    if ((flags & 1) && OnPingSyncErr)
        OnPingSyncErr(Sender, Tx);
    if ((flags & 2) && OnSyncErr)
        OnSyncErr(Sender, Tx);
}

// The slave's lines reach us through the slave; only our own head's header is our block.
void TConProfiler::ReplayHeadData(const TConMsgView& Msg)
{
    if (Msg.Tx() != Node())
        return;
    const uint16_t controls2 = Params().Word41();
    TConBasicSonar::ReplayHeadData(Msg);
    if (Params().Word41() != controls2)
        prfControls2Prop->Changed();
}

// --- commands --------------------------------------------------------------------------------------

uint16_t TConProfiler::syncBitsForSending()
{
    // Returns the control word as it was, so the caller can restore it. When either head is
    // disabled, the block loses both sync bits until then. For example, with the slave disabled, a
    // word holding p_ScanSync goes out without that bit.
    const uint16_t kept = Params().HeadControls();
    if (!(masterEnable && slaveEnable))
        block().SetHeadControls(uint16_t(kept & ~ConProfilerSyncBits));
    return kept;
}

void TConProfiler::SendParams()
{
    const uint16_t kept = syncBitsForSending();
    // The base sends without the sync bits, and the slave receives the same stripped block. The
    // operator's bits are restored only afterwards.
    TConBasicSonar::SendParams();
    if (slave)
        slave->SetParams(Params());
    block().SetHeadControls(kept);
}

// The base fills message 29 again from the block as it goes: the sync bits must be off then too.
void TConProfiler::SendPending()
{
    // The same strip and restore as SendParams, wrapped around the base's pending sends.
    const uint16_t kept = syncBitsForSending();
    TConBasicSonar::SendPending();
    block().SetHeadControls(kept);
}

void TConProfiler::SendGain()
{
    TConBasicSonar::SendGain();
    if (slave) {
        // The gains part of the block is copied out for the slave, which queues it only when it
        // can send.
        TSonarGains g{};
        std::copy_n(Params().Gains(), g.size(), g.begin());
        slave->SetGains(g);
    }
}

// --- settings ----------------------------------------------------------------------------------------

bool TConProfiler::LoadFromRegistry()
{
    const bool result = TConBasicSonar::LoadFromRegistry();
    if (!result)
        return false;
    // The master marks its own block with p_Master before the copy to the slave, which clears the
    // bit again.
    block().SetHeadControlBit(p_Master, true);
    if (slave)
        slave->SetParams(Params());
    TRegistryCtrl& reg = *RegCtrl;
    masterEnable = reg.ReadBool(Key, QStringLiteral("Enabled"), true);
    // Balance is clamped to -100..100, and each channel's AGC setpoint is capped at 100, so a
    // stored 150 reads as 100.
    balance = LimitInt(-100, 100, reg.ReadInteger(Key, QStringLiteral("Balance"), 0));
    std::array<uint8_t, ChannelCount> agc{};
    reg.ReadBinary(Key, QStringLiteral("AgcSetpoint"), agc.data(), int(agc.size()));
    for (int ch = 0; ch < ChannelCount; ++ch)
        agcSetpointPct[size_t(ch)] = std::min<uint8_t>(agc[size_t(ch)], 100);
    SetRollCorrect(reg.ReadBool(Key, QStringLiteral("RollCorrect"), false));
    // MinLockout_mm is clamped to at least 0 and divided by 1000, so the default of 100 gives 0.1.
    minLockout = std::max(0, reg.ReadInteger(Key, QStringLiteral("MinLockout_mm"), 100)) / 1000.0;
    // The loader snaps the stored range to the list: the two-way time follows it.
    CalcBins();
    return result;
}

void TConProfiler::SaveToRegistry()
{
    // The slave's name and enable are saved even when the master's own values below are skipped.
    TConBasicSonar::SaveToRegistry();
    if (slave)
        slave->SaveToRegistry();
    if (!RegCtrl || Key.isEmpty() || Params().HeadType() == 0)
        return;
    TRegistryCtrl& reg = *RegCtrl;
    reg.WriteBool(Key, QStringLiteral("Enabled"), masterEnable);
    reg.WriteInteger(Key, QStringLiteral("Balance"), balance);
    reg.WriteBinary(Key, QStringLiteral("AgcSetpoint"), agcSetpointPct.data(), int(agcSetpointPct.size()));
    reg.WriteBool(Key, QStringLiteral("RollCorrect"), rollCorrect);
}

// --- control words -------------------------------------------------------------------------------

void TConProfiler::SetPrfHeadControls(TPrfCtrlSet Value)
{
    if (!IsProfilerHead())
        return;
    // The changed bits are found by XOR before storing. The word is stored even when nothing
    // changed, but notification needs a change.
    const uint16_t changed = uint16_t(Params().HeadControls() ^ Value.word());
    block().SetHeadControls(Value.word());
    if (changed == 0)
        return;
    PushAutoSend();
    // A channel switch reapplies the lockout for the new channel and notifies every property that
    // reads the current channel.
    if (changed & TPrfCtrlSet::mask(p_chan2)) {
        applyLockout(GetChannel());
        for (TProp* p : std::initializer_list<TProp*>{Gain(), Frequency(), Lockout(), Slope(), agcSetpointProp,
                                                      agcFilterGainProp, adcThresholdProp})
            p->Changed();
    }
    // Mirror changes the direction reported for the slave.
    if (changed & TPrfCtrlSet::mask(p_Mirror))
        slaveScanDirProp->Changed();
    PopAutoSend();
}

void TConProfiler::SetPrfHeadControlBit(int Bit, bool Value)
{
    SetPrfHeadControls(PrfHeadControlWord().set(TPrfHdCtrls(Bit & 15), Value));
}

void TConProfiler::ModifyPrfHeadControls(uint16_t SetBits, uint16_t ClearBits)
{
    if (!IsProfilerHead())
        return;
    const uint16_t old = Params().HeadControls();
    // Set bits go in before clear bits are taken out, so a bit named in both ends up cleared. For
    // example, old 0x0001 with set 0x0003 and clear 0x0002 gives 0x0001.
    const uint16_t now = uint16_t((old | SetBits) & ~ClearBits);
    if (now != old)
        SetPrfHeadControls(TPrfCtrlSet(now));
}

void TConProfiler::SetHeadControls(TCtrlSet Value)
{
    // The base control word is routed through the profiler control property, so it goes through
    // SetPrfHeadControls and its notifications.
    prfControlsProp->SetValue(TPrfCtrlSet(Value.word()));
}

void TConProfiler::SetPrfControls2(TPrfCtrl2Set Value)
{
    // Word41 of the block holds the second control word, and every change to it sends the block.
    block().SetWord41(Value.word());
    SendParams();
}

void TConProfiler::SetPrfControls2Bit(int Bit, bool Value)
{
    prfControls2Prop->SetBit(uint8_t(Bit & 15), Value);
}

// These base hooks do nothing for a profiler.
void TConProfiler::SetHeadControls2(TCtrl2Set) {}
void TConProfiler::BinsChanged() {}
void TConProfiler::SetContinuous(bool) {}

void TConProfiler::SetChan2(bool Value)
{
    // A single-frequency head is kept on channel 1 whatever Value asks.
    prfControlsProp->SetBit(p_chan2, Value && !SingleFrequency);
}

uint8_t TConProfiler::GetChannel() const
{
    return PrfHeadControlWord().test(p_chan2) ? 1 : 0;
}

bool TConProfiler::GetFrequency() const
{
    return PrfHeadControlWord().test(p_chan2);
}

void TConProfiler::SetFrequency(bool Value)
{
    prfControlsProp->SetBit(p_chan2, Value);
}

// --- modes -----------------------------------------------------------------------------------------

int TConProfiler::GetSyncMode() const
{
    const TPrfCtrlSet c = PrfHeadControlWord();
    // Ping sync wins when both bits are set, which matches SetSyncMode setting both bits for ping
    // sync.
    return c.test(p_PingSync) ? smPingSync : c.test(p_ScanSync) ? smScanSync : smFreeRun;
}

void TConProfiler::SetSyncMode(int Value)
{
    const uint16_t ping = TPrfCtrlSet::mask(p_PingSync), scan = TPrfCtrlSet::mask(p_ScanSync);
    switch (Value) {
    case smFreeRun:
        // ModifyBits takes the bits to set, then the bits to clear.
        prfControlsProp->ModifyBits(0, uint16_t(ping | scan));
        break;
    case smScanSync:
        prfControlsProp->ModifyBits(scan, ping);
        break;
    case smPingSync:
        prfControlsProp->ModifyBits(uint16_t(ping | scan), 0);
        break;
    default:
        break;
    }
}

int TConProfiler::GetScanMode() const
{
    const TPrfCtrlSet c = PrfHeadControlWord();
    // Alternate scanning wins over the direction bit; SetScanMode keeps the two apart.
    return c.test(p_alt) ? psmAlt : c.test(p_right) ? psmRight : psmLeft;
}

void TConProfiler::SetScanMode(int Value)
{
    const uint16_t alt = TPrfCtrlSet::mask(p_alt), right = TPrfCtrlSet::mask(p_right);
    switch (Value) {
    case psmLeft:
        prfControlsProp->ModifyBits(0, uint16_t(alt | right));
        break;
    case psmRight:
        prfControlsProp->ModifyBits(right, alt);
        break;
    case psmAlt:
        prfControlsProp->ModifyBits(alt, right);
        break;
    default:
        break;
    }
}

int TConProfiler::GetDetectMode() const
{
    // Max return, kept in the second word, is checked before first return in the head word.
    return PrfControls2Word().test(PRF_MaxReturn) ? dmMax : PrfHeadControlWord().test(p_first) ? dmFirst : dmNormal;
}

void TConProfiler::SetDetectMode(int Value)
{
    // Modes outside dmNormal..dmMax, and the mode already in force, are ignored.
    if (Value < dmNormal || Value > dmMax || Value == GetDetectMode())
        return;
    PushAutoSend();
    // Both words are changed inside one auto-send bracket, and then both properties notify.
    prfControls2Prop->SetBit(PRF_MaxReturn, Value == dmMax);
    prfControlsProp->SetBit(p_first, Value == dmFirst);
    PopAutoSend();
    prfControlsProp->Changed();
    prfControls2Prop->Changed();
}

// --- per-channel values -----------------------------------------------------------------------------

void TConProfiler::SetChanAgcSetpoint(int Chan, int Value)
{
    // Chan & 1 folds any channel number onto 0 or 1.
    const int ch = Chan & 1;
    const int v = LimitInt(0, 100, Value);
    if (v == agcSetpointPct[size_t(ch)])
        return;
    agcSetpointPct[size_t(ch)] = uint8_t(v);
    // The percentage is stored in the block scaled to 0..210, so 50% is stored as 105.
    block().SetChanByte57(ch, uint8_t(unsigned(v) * 210 / 100));
    refreshChannel(ch, agcSetpointProp, agcSetpointChanProp[size_t(ch)]);
    SendGain();
}

void TConProfiler::SetChanADCThreshold(int Chan, int Value)
{
    const int ch = Chan & 1;
    const int v = LimitInt(0, 255, Value);
    if (v == Params().ChanAdSpan(ch))
        return;
    block().SetChanAdSpan(ch, uint8_t(v));
    refreshChannel(ch, adcThresholdProp, adcThresholdChanProp[size_t(ch)]);
    SendGain();
}

void TConProfiler::SetChanAgcFilterGain(int Chan, int Value)
{
    const int ch = Chan & 1;
    const int v = LimitInt(0, 255, Value);
    if (v == Params().ChanAdLow(ch))
        return;
    block().SetChanAdLow(ch, uint8_t(v));
    refreshChannel(ch, agcFilterGainProp, agcFilterGainChanProp[size_t(ch)]);
    SendGain();
}

void TConProfiler::storeAgcByte(int Chan, uint8_t Byte, bool& Changed)
{
    // The reverse scale, rounded and capped at 100: byte 105 reads as 50%, and byte 220 gives
    // 104.76, which is capped to 100.
    const uint8_t pct = uint8_t(std::min(100, RoundInt(Byte * 100.0 / 210)));
    // Changed is left untouched when both the byte and its percentage already match.
    if (Byte == Params().ChanByte57(Chan) && pct == agcSetpointPct[size_t(Chan)])
        return;
    block().SetChanByte57(Chan, Byte);
    agcSetpointPct[size_t(Chan)] = pct;
    Changed = true;
}

// A peer's gains (or those of a whole block): each value compared before it is stored.
void TConProfiler::SetGains(const TSonarGains& Gains)
{
    if (!IsProfilerHead())
        return;
    PushAutoSend();
    bool changed = false;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        // For each channel the gains array holds the threshold at ch, the filter at 2+ch, the gain
        // at 4+ch and the AGC byte at 6+ch. Two little-endian words follow at 8+2ch and 12+2ch.
        const uint8_t threshold = Gains[size_t(ch)], filter = Gains[size_t(2 + ch)];
        changed |= threshold != Params().ChanAdSpan(ch) || filter != Params().ChanAdLow(ch);
        block().SetChanAdSpan(ch, threshold);
        block().SetChanAdLow(ch, filter);
        changed |= storeGainByte(ch, Gains[size_t(4 + ch)]);
        storeAgcByte(ch, Gains[size_t(6 + ch)], changed);
        const uint16_t slope = LE::get16(Gains.data() + 8 + 2 * ch);
        const uint16_t word = LE::get16(Gains.data() + 12 + 2 * ch);
        changed |= slope != Params().ChanSlope(ch) || word != Params().ChanWord(ch);
        block().SetChanSlope(ch, slope);
        block().SetChanWord(ch, word);
    }
    if (changed) {
        // Only the current channel's per-channel properties are notified, along with those that
        // follow the channel.
        const int ch = GetChannel();
        for (TProp* p : std::initializer_list<TProp*>{
                 Gain(), Slope(), ch ? Gain1() : Gain0(), ch ? Slope1() : Slope0(), agcSetpointProp,
                 agcSetpointChanProp[size_t(ch)], agcFilterGainProp, agcFilterGainChanProp[size_t(ch)],
                 adcThresholdProp, adcThresholdChanProp[size_t(ch)]})
            p->Changed();
    }
    PopAutoSend();
}

// --- range time, direction, knobs ------------------------------------------------------------------

void TConProfiler::CalcBins()
{
    if (!IsProfilerHead())
        return;
    // The range is divided by the factor for the current units and rounded, and a negative result
    // counts as 0. Ten times its time, clamped to 0..0xFFFF, becomes the AD interval.
    const int dm = RoundInt(RangeScale() / double(UnitFactors[Units()]));
    block().SetAdInterval(uint16_t(LimitInt(0, 0xFFFF, int(10 * RangeToTimeMs(uint32_t(std::max(dm, 0)))))));
    TConBasicSonar::CalcBins();
}

int TConProfiler::GetSlaveScanDir() const
{
    // With mirror set, the slave scans the opposite way: a scan direction of 90 reads as 270.
    return PrfHeadControlWord().test(p_Mirror) ? 360 - GetScanDir() : GetScanDir();
}

void TConProfiler::SetScanDir(int Value)
{
    TConBasicSonar::SetScanDir(Value);
    slaveScanDirProp->Changed();
}

void TConProfiler::KnobChange(uint8_t Knob, int Change)
{
    // Knob 3 turns the scan direction against the knob, so a change of +5 lowers it by 5.
    if (CanSend() && Knob == 3)
        ScanDir()->SetValue(ScanDir()->GetValue() - Change);
    TConBasicSonar::KnobChange(Knob, Change);
}

// --- enables, balance, roll --------------------------------------------------------------------------

void TConProfiler::SetMasterEnable(bool Value)
{
    masterEnable = Value;
    // p_Master stays on only while both heads are enabled.
    prfControlsProp->SetBit(p_Master, masterEnable && slaveEnable);
    masterEnableProp->Changed();
    if (OnHeadEnable)
        OnHeadEnable(this, Node());
}

void TConProfiler::SetSlaveEnable(bool Value)
{
    slaveEnable = Value;
    prfControlsProp->SetBit(p_Master, masterEnable && slaveEnable);
    slaveEnableProp->Changed();
    if (OnHeadEnable)
        OnHeadEnable(this, slave ? slave->Node() : TNodes(0));
}

void TConProfiler::SetBalance(int Value)
{
    balance = LimitInt(-100, 100, Value);
}

void TConProfiler::SetRollCorrect(bool Value)
{
    rollCorrect = Value;
    // Roll correction goes to both heads' processors. The head is told through the second control
    // word only when sending is possible.
    processor.AddRoll = Value;
    if (slave)
        slave->Processor().AddRoll = Value;
    if (CanSend())
        SetPrfControls2Bit(PRF_PingTimes, Value);
}

// --- application settings and popups ------------------------------------------------------------------

void TConProfiler::LoadAppSettings(TRegistryCtrl* Reg, const QString& AppKey)
{
    if (!Reg || Key.isEmpty())
        return;
    const QString head = Reg->ReadString(AppKey, QStringLiteral("Head"), QString());
    // A Key equal, ignoring case, to "Heads\" plus the stored Head marks the primary profiler,
    // whose slave is named by Head1; any other profiler reads Head3.
    const bool primary = Key.compare(QStringLiteral("Heads\\") + head, Qt::CaseInsensitive) == 0;
    const QString slaveName =
        Reg->ReadString(AppKey, primary ? QStringLiteral("Head1") : QStringLiteral("Head3"), QString());
    if (slave) {
        // No name, no slave: "Heads\" alone is the root of every head key.
        slave->Key = slaveName.isEmpty() ? QString() : QStringLiteral("Heads\\") + slaveName;
        if (slaveName.isEmpty())
            slaveEnable = false;
    }
    popups.Load(*Reg, AppKey, RegName(QString()));
}

void TConProfiler::RestorePopups(TRegistryCtrl* Reg, const QString& AppKey)
{
    if (!Reg || Key.isEmpty())
        return;
    popups.Restore(*Reg, AppKey, PopupParent, RegName(QString()));
}

void TConProfiler::SaveAppSettings(TRegistryCtrl* Reg, const QString& AppKey)
{
    // Nothing is saved while a log is replaying.
    if (!Reg || Key.isEmpty() || replaying())
        return;
    popups.Save(*Reg, AppKey, RegName(QString()));
}

bool TConProfiler::replaying() const
{
    const TBasicConExchange* ex = Connection();
    // No connection counts as not replaying.
    return ex && ex->IsReplaying();
}

void TConProfiler::SetPopupPosn(TProfilerPopup Which, const QPoint& P)
{
    popups[Which].MoveTo(P);
}

void TConProfiler::ShowPopup(TProfilerPopup Which, bool Show)
{
    popups[Which].Show(Show);
}

void TConProfiler::TogglePopup(TProfilerPopup Which)
{
    popups[Which].Toggle();
}
