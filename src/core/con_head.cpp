/*
 * Keeps one head's side of the console link: Write sorts each incoming message by type, passes
 * multi-part messages through the join buffer in lan (and fast-scan lines through fastScan), and
 * hands the results to the On* callbacks. The version, FPGA version and user configuration replies
 * are stored as whole messages. Other nodes get those stored replies through the exchange, and
 * they feed the record getters. A start-up runs a fixed chain of requests. After a reboot, alive
 * messages ask for the version, the version reply asks for the user configuration, and once a
 * configuration is held, alive messages send the parameters, the pending items and the data
 * requests. HasUserCfg, ParamsDirty, timedOut and the pending queues carry state between these
 * handlers, and every send is dropped unless CanSend holds.
 */
#include "core/con_head.h"

#include "core/con_exchange.h"
#include "core/control_word_props.h"
#include "core/fast_scan_processor.h"
#include "core/lan_processor.h"
#include "core/prop_info_list.h"
#include "core/sys_utils.h"

#include <QEventLoop>
#include <QLocale>
#include <QMetaProperty>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// SendToHead hands every outgoing message to the exchange for this node; the head itself is named
// inside the message by readdress.
constexpr TNodes LinkNode = NodeConsole;   // links listen on 255
// Byte offsets in an aux message: a 16-bit character count, then Latin-1 text, so a text of n
// characters makes a message AuxTextAt + n bytes long.
constexpr int AuxCountAt = 15, AuxTextAt = 17;
// A data request carries a 32-bit millisecond-of-day at ConMsgHeaderSize; a date-time message is
// built whole at this size on each send.
constexpr int SendDataMsgSize = 19, DateTimeMsgSize = 22;
// Fields of the stored configuration message.
constexpr int UserCfgLengthAt = ConMsgHeaderSize + TUserCfg::CfgLengthAt;
constexpr int UserCfgHeadTypeAt = ConMsgHeaderSize + TUserCfg::HeadTypeAt;
constexpr int UserCfgSubtypeAt = ConMsgHeaderSize + TUserCfg::GenericSubtypeAt;
// TimerTick counts up from 0, so the third tick with no traffic in between is the one that times
// out.
constexpr int WatchdogTicks = 3;

// Whole mtBBUserData lengths for a zero length word, by head type and, for type 15, by subtype.
constexpr std::array<uint8_t, 16> DefaultCfgLengthByType = {78, 186, 250, 186, 230, 52, 46, 46,
                                                            198, 46, 249, 249, 46, 46, 46, 46};
// Read only for head type 15, indexed by the configuration subtype byte; any other type uses the
// table above.
constexpr std::array<uint8_t, 32> DefaultCfgLengthBySubtype = {
    47, 161, 161, 161, 72, 161, 161, 131, 131, 110, 123, 46, 90, 70, 72, 161,
    123, 220, 220, 134, 208, 47, 65, 178, 75, 161, 161, 46, 64, 64, 161, 144};

// A prebuilt message goes out as a copy on the stack: a receiver that sends from inside its
// Write (delivery is synchronous) may rewrite the prebuilt one while later receivers still
// have to read it.
template <size_t N>
struct StackMsg {
    std::array<uint8_t, N> bytes;
    explicit StackMsg(const TConMsg& m)
    {
        // At least the header is copied even if the length word says less. For example, a
        // header-only command into StackMsg<ConMsgHeaderSize> copies exactly N bytes through
        // memcpy.
        const size_t n = std::min<size_t>(N, std::max<size_t>(m.Length(), ConMsgHeaderSize));
        if (n == N)
            std::memcpy(bytes.data(), m.data(), N);   // a copy of known size is a few moves, not a call
        else
            std::copy_n(m.data(), n, bytes.begin());
    }
    TConMsgView view() const { return TConMsgView(bytes.data(), N); }
};

// Receiver and node are set together, so a prebuilt message follows each change of node.
void readdress(TConMsg& m, TNodes nd)
{
    m.setRx(nd);
    m.setNode(nd);
}

// Keeps header and payload of msg in size bytes; a short payload is zero-filled.
void storeWhole(TConMsg& store, const TConMsgView& msg, int size)
{
    // The stored length is always set to size, however long msg was, so later decoders see a
    // fixed-size record.
    store.reserve(size_t(size));
    msg.copyOut(0, store.data(), size_t(size));
    store.setLength(uint16_t(size));
}

} // namespace

TConHead::TConHead(QObject* owner)
    : TConNode(owner), lan(std::make_unique<TLanProcessor>()), fastScan(std::make_unique<TFastScanProcessor>())
{
    // Join diagnostics go through LanDebug to DebugOut.
    lan->OnMessage = [this](TLanProcessor* sender, const QString& s) { LanDebug(sender, s); };

    // The length checks in addressAsFromHead and sendStoredToPeers tell a stored record never
    // filled from one that was.
    versionMsg.reserve(VersionMsgSize);
    fpgaVersionMsg.reserve(FpgaVersionMsgSize);
    userCfgMsg.reserve(UserCfgMsgSize);

    // Prebuilt messages get their headers once; later sends change only address, type, length or
    // payload.
    InitMsgHeader(cmdMsg, ConMsgHeaderSize);
    SetMsgType(cmdMsg, mtNull);
    // Sized for the longest text; SendAux shrinks the length on each send.
    InitMsgHeader(auxMsg, uint16_t(AuxTextAt + MaxAuxChars));
    SetMsgType(auxMsg, mtAuxData);
    InitMsgHeader(sendDataMsg, SendDataMsgSize);
    SetMsgType(sendDataMsg, mtSendData);
}

TConHead::~TConHead()
{
    SetActive(false);
}

// --- overrides of TConNode -------------------------------------------------------------------

void TConHead::SetActive(bool Value)
{
    // Deactivating first ends the configuration form and any programming wait.
    if (!Value) {
        AbortConfigForm();
        abortProgramming();
    }
    TConNode::SetActive(Value);
}

void TConHead::StartUp(bool Value, const std::function<bool()>& Load, const std::function<void()>& Build,
                       const std::function<void()>& Announce, bool RebootEachStart)
{
    // The state is captured before activation so that the inactive-to-active change can be told
    // apart from a repeated start.
    const bool was = Active();
    if (Value && !was) {
        if (Load()) {
            Build();
            // If Load fails, Ready stays false, but activation below still goes ahead.
            Ready = true;
            Announce();
            SetAutoSend(true);
        } else {
            Ready = false;
        }
    }
    TConHead::SetActive(Value);
    // A reboot follows a fresh start, or every start when RebootEachStart is set, but only if
    // activation actually took effect.
    if (Value && (!was || RebootEachStart) && Active())
        Reboot();
}

void TConHead::TimerTick(QObject*)
{
    if (++timeoutCount < WatchdogTicks)
        return;
    // ResetTimeout also clears timedOut, so the flag has to be set after it; the counter starts
    // again from 0.
    ResetTimeout();
    timedOut = true;
    AbortConfigForm();
    // The master alone declares its head lost; an observer waits for what the master does.
    TBasicConExchange* ex = Connection();
    // During replay, or without a usable exchange, the stored state is kept and nothing is
    // reported.
    if (!ex || !CanSend() || ex->IsReplaying())
        return;
    Invalidate(Node());
    if (OnTimeout)
        OnTimeout(this, Node());
}

void TConHead::ActivitySeen()
{
    // Unlike ResetTimeout, this leaves timedOut set, so a timed-out head stays marked until a
    // message is written.
    timeoutCount = 0;
}

void TConHead::ConNodeListChanged(TNodes nd)
{
    const bool now = CanSend();
    if (OnMaster)
        OnMaster(this, nd);
    // Becoming the sender reboots the head. Staying the sender marks the parameters for resending
    // and shares the stored replies with peers. Losing that role only records it.
    if (now && !wasMaster) {
        Reboot();
    } else if (now && wasMaster) {
        ParamsDirty = true;
        if (HasUserCfg)
            sendStoredToPeers();
    }
    wasMaster = now;
    TConNode::ConNodeListChanged(nd);
}

void TConHead::SetNode(TNodes Value)
{
    TConNode::SetNode(Value);
    readdress(cmdMsg, Value);
    readdress(auxMsg, Value);
    readdress(sendDataMsg, Value);
}

void TConHead::Write(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtVersionData:
        HandleVersion(Msg);
        break;
    case mtHeadData:
        handleHeadData(Msg);
        break;
    case mtSpectData:
        // The join is reset before the next request goes out, so a reply that arrives inside
        // the request cannot land in the message still being handled.
        joinThen(Msg, [this](const TConMsgView& j) { HandleSpectData(j); });
        break;
    case mtAlive:
        shortPayload(Msg, HeadRec::AliveSize);
        HandleAlive(Msg, TAliveRec::decode(Msg));
        break;
    case mtPrgAck:
        shortPayload(Msg, HeadRec::PrgReplySize);
        prgAck = TPrgReplyRec::decode(Msg);
        // A cut acknowledge says nothing reliable: it ends no wait, the step times out.
        if (prgRunning && prgAck.Code != PrgNull && Msg.PayloadSize() >= HeadRec::PrgReplySize) {
            prgAcks.push_back(prgAck);
            if (prgLoop)
                prgLoop->quit();
        }
        if (OnPrgAck)
            OnPrgAck(this, Msg.Tx(), prgAck);
        break;
    case mtBBUserData:
        HandleBBUser(Msg);
        break;
    case mtTestData:
        joinThen(Msg, [this](const TConMsgView& j) { HandleTestData(j); });
        break;
    case mtAuxData:
        HandleAux(Msg);
        break;
    case mtAdcData:
        if (OnAdc)
            OnAdc(this, PayloadOf(Msg));
        break;
    case mtTimeout:
        if (OnTimeout)
            OnTimeout(this, Msg.Tx());
        break;
    case mtPerformanceData:
        if (OnPerformance)
            OnPerformance(this, Msg.Tx());
        // Every performance report is answered with a request for the next one from its sender.
        SendCommandTo(mtSendPerformanceData, Msg.Tx());
        break;
    case mtAttitudeData:
        shortPayload(Msg, HeadRec::AttSize);
        logAndReplay(Msg);
        if (OnAttitudeData)
            OnAttitudeData(this, Msg.Tx(), TAttData::decode(Msg));
        break;
    case mtGenericData:
        HandleGenericData(Msg);
        break;
    case mtFpgaTestData:
        // FPGA test data always goes through the join buffer, which is emptied as soon as a whole
        // message has been handled.
        if (lan->AddPart(Msg)) {
            HandleFpgaTestData(lan->GetMsg());
            lan->Reset();
        }
        break;
    case mtFpgaVersion:
        HandleFpgaVersion(Msg);
        break;
    case mtScanHeader:
        fastScan->SetHeader(Msg);
        break;
    case mtScanData:
        handleScanData(Msg);
        break;
    case mtFpgaCalibrationData:
        HandleFpgaCalibration(Msg);
        break;
    case mtDateTime: {
        shortPayload(Msg, HeadRec::DateTimeSize);
        // The bytes start at zero, so fields past a short payload decode as 0.
        std::array<uint8_t, HeadRec::DateTimeSize> bytes{};
        Msg.copyOut(ConMsgOffset::Payload, bytes.data(), bytes.size());
        const TV4DateTime rec = TV4DateTime::decode(bytes.data());
        if (OnDateTime)
            OnDateTime(this, Msg.Tx(), rec, V4ToDateTime(rec));
        break;
    }
    default:
        break;
    }
    // ResetTimeout comes last, so handlers still see timedOut set by the silence before this
    // message; HandleAlive relies on that to reboot.
    TConNode::Write(Msg);
    ResetTimeout();   // any message counts as traffic
}

void TConHead::Invalidate(TNodes)
{
    if (TBasicConExchange* ex = Connection(); ex && ex->IsReplaying())
        return;
    // With these cleared, handleHeadData and handleScanData drop data until a new configuration
    // arrives.
    HasUserCfg = false;
    HasFpgaVersion = false;
    if (OnInvalidate)
        OnInvalidate(this, Node());
}

void TConHead::GetParamsRec(TNodeParamsRec& Rec)
{
    Rec.Assign(userCfgMsg.view());
}

void TConHead::GetVersionRec(TNodeVersionRec& Rec)
{
    Rec.Assign(versionMsg.view());
}

// --- parameters by name ----------------------------------------------------------------------

namespace {

// A parameter object behind a pointer property: the object and the Value its declared class
// publishes. Only these declared classes, matched exactly, carry a value by name.
struct ParamByName
{
    bool isPointer = false;
    QObject* object = nullptr;
    QMetaProperty value;
    bool boolean = false;
};

// A name with no property, or a non-pointer property, gives isPointer false and the caller falls
// back to TConNode. A pointer property whose class is not listed gives a null object, so a get
// returns "0" and a set fails.
ParamByName paramByName(QObject* owner, const QString& Name)
{
    ParamByName r;
    const QMetaObject* mo = owner->metaObject();
    const int idx = IndexOfPropertyName(mo, Name);
    if (idx < 0)
        return r;
    const QMetaProperty p = mo->property(idx);
    if (!(p.metaType().flags() & QMetaType::PointerToQObject))
        return r;
    r.isPointer = true;
    const QMetaObject* declared = p.metaType().metaObject();
    static const QMetaObject* const valueClasses[] = {
        &TIntProp::staticMetaObject, &TBooProp::staticMetaObject, &TBitProp::staticMetaObject,
        &THdControlBitsProp::staticMetaObject, &THdControl2BitsProp::staticMetaObject,
        &TPrfHdControlBitsProp::staticMetaObject, &TPrfControl2BitsProp::staticMetaObject};
    // The comparison is by pointer identity, so subclasses of the listed classes are not accepted.
    if (std::find(std::begin(valueClasses), std::end(valueClasses), declared) == std::end(valueClasses))
        return r;
    r.object = p.read(owner).value<QObject*>();
    r.value = declared->property(declared->indexOfProperty("Value"));
    // Only TBooProp takes its value as a bool; on a set, any nonzero number becomes true.
    r.boolean = declared == &TBooProp::staticMetaObject;
    return r;
}

} // namespace

QString TConHead::GetRemoteProperty(const QString& Name)
{
    const ParamByName p = paramByName(this, Name);
    if (!p.isPointer)
        return TConNode::GetRemoteProperty(Name);
    if (!p.object)
        return QStringLiteral("0");
    return QString::number(p.value.read(p.object).toLongLong());
}

bool TConHead::SetRemoteProperty(const QString& Name, const QString& Value)
{
    const ParamByName p = paramByName(this, Name);
    if (!p.isPointer)
        return TConNode::SetRemoteProperty(Name, Value);
    if (!p.object)
        return false;
    // Text that is no number must not reach a device parameter as 0.
    bool ok = false;
    // C locale and trimming: " 12 " gives 12, while "1,000" and "abc" fail whatever the user's
    // locale is.
    const int n = QLocale::c().toInt(Value.trimmed(), &ok);
    if (!ok)
        return false;
    return p.value.write(p.object, p.boolean ? QVariant(n != 0) : QVariant(n));
}

// --- receiving -------------------------------------------------------------------------------

void TConHead::shortPayload(const TConMsgView& Msg, int need) const
{
    // This only logs; the decoders that follow read the missing bytes as 0.
    if (Msg.PayloadSize() < need)
        DebugOut("Short payload type=%d from %d: %d of %d bytes, rest read as 0", int(Msg.MsgType()),
                 int(Msg.Tx()), Msg.PayloadSize(), need);
}

void TConHead::logAndReplay(const TConMsgView& Msg)
{
    // Every message is logged, and during replay it is also fed to ReplayHeadData.
    if (TBasicConExchange* ex = Connection()) {
        ex->LogMsg(Msg);
        if (ex->IsReplaying())
            ReplayHeadData(Msg);
    }
}

template <class Done>
void TConHead::joinThen(const TConMsgView& Msg, Done done)
{
    // A message in one part with no join under way is already whole: handled where it lies,
    // not copied into the join buffer first.
    if (Msg.valid() && Msg.Seq() == SeqSingle && lan->ExpectedPart() == 0) {
        lan->Reset();
        done(Msg);
    } else {
        // False means more parts are expected, so the join is kept and no new data is requested.
        if (!lan->AddPart(Msg))
            return;
        done(lan->GetMsg());
    }
    // Emptying the join here, before RequestData, keeps a reply delivered inside that request out
    // of the message just handled.
    lan->Reset();
    if (AutoGetData)
        RequestData();
}

void TConHead::handleHeadData(const TConMsgView& Msg)
{
    // Head data means nothing without a configuration and is dropped.
    if (!HasUserCfg)
        return;
    joinThen(Msg, [this](const TConMsgView& joined) { processData(joined); });
}

void TConHead::handleScanData(const TConMsgView& Msg)
{
    if (!HasUserCfg || !lan->AddPart(Msg))
        return;
    const TConMsgView joined = lan->GetMsg();
    const bool built = fastScan->Build(joined);
    // The header and sender are read before the join is emptied, since joined points into the join
    // buffer.
    const THeadReplyScanDataHdrRec hdr = THeadReplyScanDataHdrRec::decode(joined);
    const TNodes tx = joined.Tx();
    lan->Reset();   // the built line lives in the fast-scan processor
    if (!built)
        return;
    if (OnScanData)
        OnScanData(this, tx, hdr);
    processData(fastScan->GetMsg());
    if (AutoGetData)
        RequestData();
}

void TConHead::HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive)
{
    // ParamsDirty, set by SetUserCfg and by staying the sender, makes the parameters count as
    // missing even if the head says it has them.
    const bool hasParams = !Alive.NeedsParams() && !ParamsDirty;
    const bool sentCfg = Alive.SentCfg() && HasUserCfg;
    const bool motoring = Alive.Motoring() && HasUserCfg;
    DebugOut("Alive from %d, HasParams=%d, SentCfg=%d, Motoring=%d, WillSend=%d", int(Msg.Tx()), int(hasParams),
             int(sentCfg), int(motoring), int(Alive.Bytes[0]));
    if (CanSend()) {
        // For example, the sender has gone quiet for three ticks and the next alive says a
        // configuration was sent: the head is rebooted, and the early return also skips OnAlive.
        if (sentCfg && timedOut) {
            Reboot();
            return;
        }
        if (sentCfg && hasParams) {
            SendPending();
            // Data is requested here only when the head reports nothing further queued to send.
            if (Alive.WillSend() == 0 && AutoGetData)
                RequestData();
        } else if (sentCfg && !motoring) {
            ParamsDirty = false;
            SendParams();
            SendPending();
        } else if (!sentCfg) {
            ++aliveCount;
            // The first alive after a reboot is only counted; from the second onward each one asks
            // for the version, which starts the version and configuration chain.
            if (aliveCount > 1)
                GetVersion();
        }
        // sentCfg and motoring: parameters wait until the motor has stopped
    }
    if (OnAlive)
        OnAlive(this, Msg.Tx(), Alive);
}

void TConHead::HandleVersion(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    DebugOut("Version from %d", int(Msg.Tx()));
    shortPayload(Msg, HeadRec::VersionSize);
    storeWhole(versionMsg, Msg, VersionMsgSize);
    if (OnVersion)
        OnVersion(this, Msg.Tx(), VersionInfo());
    // A version reply always leads to a configuration request.
    GetBBUser();
}

void TConHead::HandleBBUser(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    DebugOut("BBUser from %d", int(Msg.Tx()));
    shortPayload(Msg, HeadRec::UserCfgSize);
    // The received header is stored first, so SetUserCfg finds a full header and keeps the head's
    // own addressing.
    userCfgMsg.setBytes(0, Msg.data(), ConMsgHeaderSize);
    userCfgMsg.setLength(UserCfgMsgSize);
    SetUserCfg(TUserCfg::decode(Msg));
    if (OnBBUser)
        OnBBUser(this, Msg.Tx(), UserCfg());
}

void TConHead::HandleAux(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    if (TBasicConExchange* ex = Connection())
        ex->LogMsg(Msg);
    const int said = Msg.u16(AuxCountAt);
    const int held = std::max(0, int(Msg.Length()) - AuxTextAt);
    if (said > held)
        DebugOut("Aux from %d: count %d, only %d characters held", int(Msg.Tx()), said, held);
    // For example, a count of 10 with only 3 text bytes present gives 3 characters.
    const int count = std::min(said, held);
    if (!OnAux || count <= 0)
        return;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(Msg.data() + AuxTextAt), count);
    OnAux(this, Node(), text);
    // Only text with sender and receiver both 0 is queued to be sent back out to the head.
    if (Msg.Tx() == 0 && Msg.Rx() == 0)
        QueueAux(text);
}

void TConHead::HandleFpgaVersion(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    shortPayload(Msg, HeadRec::FpgaVersionSize);
    storeWhole(fpgaVersionMsg, Msg, FpgaVersionMsgSize);
    HasFpgaVersion = true;
    const int type = GetHeadType();
    // The FPGA file is checked only for head types 11 and 15; any other type is taken as matching.
    FpgaFileOk = type == 11 || type == 15 ? CheckFpgaFile() : true;
    if (OnFpgaVersion)
        OnFpgaVersion(this, Msg.Tx(), FpgaVersion());
}

void TConHead::HandleFpgaCalibration(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    shortPayload(Msg, HeadRec::FpgaCalibrationSize);
    fpgaCalibration = TFpgaCalibrationData::decode(Msg);
    // The configuration form is refreshed from the new calibration before listeners are told.
    RefreshConfigFormCalibration();
    if (OnFpgaCalibrate)
        OnFpgaCalibrate(this, Msg.Tx(), fpgaCalibration);
}

void TConHead::HandleGenericData(const TConMsgView& Msg)
{
    if (OnGenericData)
        OnGenericData(this, Msg.Tx(), TGenericDataRec::decode(Msg));
}

void TConHead::HandleFpgaTestData(const TConMsgView& Msg)
{
    if (TBasicConExchange* ex = Connection())
        ex->LogMsg(Msg);
    if (OnFpgaTestData)
        OnFpgaTestData(this, Msg.Tx(), PayloadOf(Msg));
}

void TConHead::HeadDataReady(const TConMsgView& Msg)
{
    logAndReplay(Msg);
    if (OnData)
        OnData(this, Msg.Tx(), Msg);
}

// These hooks do nothing here; processData runs ProcessHeadData before HeadDataReady.
void TConHead::ProcessHeadData(const TConMsgView&) {}
void TConHead::HandleSpectData(const TConMsgView&) {}
void TConHead::HandleTestData(const TConMsgView&) {}
void TConHead::ReplayHeadData(const TConMsgView&) {}

void TConHead::CheckParamsValid()
{
    DebugOut("TConHead.CheckParamsValid, should not be here");
    // Q_ASSERT_X stops only debug builds; a release build just logs.
    Q_ASSERT_X(false, "con_head.cpp", "TConHead.CheckParamsValid, should not be here");
}

// --- sending ---------------------------------------------------------------------------------

void TConHead::SendToHead(const TConMsgView& Msg)
{
    if (!CanSend())
        return;
    // Every send goes to LinkNode, whatever head the message names.
    if (TBasicConExchange* ex = Connection())
        ex->Send(this, LinkNode, false, Msg);
}

void TConHead::SendCommandTo(uint8_t MsgType, TNodes nd)
{
    if (!CanSend())
        return;
    // cmdMsg stays addressed to nd after the send.
    readdress(cmdMsg, nd);
    cmdMsg.setMsgType(MsgType);
    const StackMsg<ConMsgHeaderSize> out(cmdMsg);
    SendToHead(out.view());
}

void TConHead::sendTracedCommand(const char* Name, uint8_t MsgType)
{
    if (!CanSend())
        return;
    DebugOut("%s to %d", Name, int(Node()));
    SendCommand(MsgType);
}

void TConHead::GetVersion()
{
    sendTracedCommand("GetVersion", mtSendVersion);
}

void TConHead::GetBBUser()
{
    sendTracedCommand("GetBBUser", mtSendBBUser);
}

void TConHead::GetDateTime()
{
    sendTracedCommand("GetDateTime", mtGetDateTime);
}

void TConHead::DoCalibrate()
{
    sendTracedCommand("DoCalibrate", mtFpgaDoCalibrate);
}

void TConHead::DoZeroCalibrate()
{
    sendTracedCommand("DoZeroCalibrate", mtZeroFpgaCalibration);
}

void TConHead::SendAux(const QString& S)
{
    if (!CanSend() || S.isEmpty())
        return;
    // Text is cut to MaxAuxChars and sent as Latin-1; for example, "hello" gives a count of 5 and
    // a length of AuxTextAt + 5.
    const QByteArray text = S.left(MaxAuxChars).toLatin1();
    const int count = int(text.size());
    auxMsg.setU16(AuxCountAt, uint16_t(count));
    auxMsg.setBytes(AuxTextAt, text.constData(), size_t(count));
    auxMsg.setLength(uint16_t(AuxTextAt + count));
    const StackMsg<AuxTextAt + MaxAuxChars> out(auxMsg);
    SendToHead(out.view());
}

void TConHead::QueueAux(const QString& S)
{
    // Queued text waits for the next SendPending; nothing is queued unless CanSend holds.
    if (CanSend())
        pendingAux.append(S);
}

void TConHead::PostUserCfg()
{
    // The stored configuration goes out on the next SendPending, and only if one is held.
    if (HasUserCfg)
        UserCfgPending = true;
}

void TConHead::SetDateTime(TDateTime DateTime)
{
    if (!CanSend())
        return;
    TConMsg m(DateTimeMsgSize);
    InitMsgHeader(m, DateTimeMsgSize);
    SetMsgType(m, mtSetDateTime);
    DateTimeToV4(DateTime).encode(m.data() + ConMsgHeaderSize);
    SendToHead(m);
}

void TConHead::SendUserCfg()
{
    if (!CanSend() || !HasUserCfg)
        return;
    // The pending mark is cleared before the checks, so a refused configuration is not tried again
    // by SendPending.
    UserCfgPending = false;
    const int word = userCfgMsg.u16(UserCfgLengthAt);
    int len = 0;
    if (word > HeadRec::UserCfgSize) {
        DebugOut("SendUserCfg to %d refused: length %d above %d", int(Node()), word, HeadRec::UserCfgSize);
        return;
    }
    if (word != 0) {
        // A nonzero word is the payload length, for example 100 gives 100 + ConMsgHeaderSize. The
        // table values used for a zero word are whole message lengths.
        len = word + ConMsgHeaderSize;
    } else {
        len = DefaultUserCfgLength(GetHeadType(), userCfgMsg.u8(UserCfgSubtypeAt));
        if (len == 0) {
            DebugOut("SendUserCfg to %d refused: no default length for subtype %d", int(Node()),
                     int(userCfgMsg.u8(UserCfgSubtypeAt)));
            return;
        }
    }
    // The copy is sent so that resizing and readdressing leave the stored message as received.
    TConMsg out = TConMsg::copyOf(userCfgMsg);
    InitMsgHeader(out, uint16_t(len));
    SetMsgType(out, mtBBUserData);
    SendToHead(out);
}

int TConHead::DefaultUserCfgLength(int HeadType, int Subtype)
{
    // Out-of-range input gives 0, which SendUserCfg refuses. For example, type 15 with subtype 40
    // is past the 32-entry subtype table.
    if (HeadType < 0 || HeadType >= int(DefaultCfgLengthByType.size()))
        return 0;
    if (HeadType != 15)
        return DefaultCfgLengthByType[size_t(HeadType)];
    if (Subtype < 0 || Subtype >= int(DefaultCfgLengthBySubtype.size()))
        return 0;
    return DefaultCfgLengthBySubtype[size_t(Subtype)];
}

void TConHead::RequestData()
{
    if (Paused || !CanSend())
        return;
    // Queued aux text, ping and configuration go out before the data request.
    SendPending();
    sendDataMsg.setU32(ConMsgHeaderSize, GetMsOfDay());
    const StackMsg<SendDataMsgSize> out(sendDataMsg);
    SendToHead(out.view());
}

void TConHead::SendPending()
{
    if (!CanSend())
        return;
    // Order of sending: queued aux text first, then a ping, then the configuration.
    while (!pendingAux.isEmpty())
        SendAux(pendingAux.takeFirst());
    if (PingPending) {
        PingPending = false;
        SendCommand(mtResponderPing);
    }
    if (UserCfgPending)
        SendUserCfg();
}

void TConHead::SendParams()
{
    if (OnParams)
        OnParams(this, Node());
}

void TConHead::SendGain()
{
    if (OnGain)
        OnGain(this, Node());
}

void TConHead::SetAutoSend(bool Value)
{
    const bool was = autoSend;
    autoSend = Value;
    // Parameters are sent only when sending turns on while the node is active.
    if (Value && !was && Active())
        SendParams();
}

void TConHead::PushAutoSend()
{
    // Push and pop nest, so each PopAutoSend restores the state from before its matching
    // PushAutoSend.
    autoSendStack.push_back(autoSend);
    SetAutoSend(false);
}

void TConHead::PopAutoSend()
{
    if (autoSendStack.empty()) {
        DebugOut("Warning: AutoSendStack Underflow");
        SetAutoSend(true);
        return;
    }
    const bool v = autoSendStack.back();
    autoSendStack.pop_back();
    SetAutoSend(v);
}

void TConHead::RebootNode(TNodes nd)
{
    // Only the master reboots the head and reports it. An observer's head is not rebooted, so
    // what it holds (shared by the master when it joined) stays true.
    if (!CanSend())
        return;
    // Learned state is cleared so that the alive count and the version and configuration chain
    // start over.
    aliveCount = 0;
    HasUserCfg = false;
    HasFpgaVersion = false;
    FpgaFileOk = false;
    HasDaughterFpga = false;
    DaughterFpgaOk = false;
    // 0 and 255 reach every head (the card group sends them to every link): a reboot names
    // one head or goes nowhere.
    if (nd == 0 || nd == NodeConsole)
        DebugOut("Reboot of node %d not sent", int(nd));
    else if (!NoReboot)
        SendCommandTo(mtReBoot, nd);
    // The time-out is reported even when no reboot command was sent.
    if (OnTimeout)
        OnTimeout(this, Node());
}

void TConHead::ResetTimeout()
{
    timeoutCount = 0;
    timedOut = false;
}

void TConHead::processData(const TConMsgView& Msg)
{
    // EditMsg and AppendToMsg, called from ProcessHeadData, work on dataInWork. It is cleared
    // afterwards, so an AppendToMsg outside this call returns an empty view.
    dataInWork = Msg;
    dataIsEdited = false;
    ProcessHeadData(Msg);
    HeadDataReady(dataIsEdited ? dataEdited.view() : Msg);
    dataInWork = TConMsgView();
    dataIsEdited = false;
}

TConMsg& TConHead::EditMsg()
{
    if (!dataIsEdited) {
        // Copy on the first change: the joined or rebuilt line belongs to its processor.
        dataEdited = TConMsg::copyOf(dataInWork);
        // With no message in work, the flag stays false, and each call copies again.
        dataIsEdited = dataInWork.valid();
    }
    return dataEdited;
}

TConMsgView TConHead::AppendToMsg(const void* Data, int Len)
{
    if (!dataInWork.valid())
        return TConMsgView();
    TConMsg& m = EditMsg();
    const int at = m.Length();
    // The length is 16-bit: at 65530, appending 10 bytes is refused and the message comes back
    // unchanged. A Len of 0 or less appends nothing.
    if (Len > 0 && at + Len <= 0xFFFF) {
        m.setLength(uint16_t(at + Len));
        m.setBytes(size_t(at), Data, size_t(Len));
    } else if (Len > 0) {
        DebugOut("AppendToMsg: %d bytes more would pass the message length", Len);
    }
    return m.view();
}

void TConHead::LanDebug(TLanProcessor*, const QString& S)
{
    DebugOut(S);
}

void TConHead::sendStoredToPeers()
{
    // Version records are shared only once filled, and the FPGA version only while HasFpgaVersion
    // holds. The configuration always goes, since the caller sends only while HasUserCfg holds.
    if (versionMsg.Length() >= ConMsgHeaderSize)
        SendToPeers(versionMsg.view());
    if (HasFpgaVersion && fpgaVersionMsg.Length() >= ConMsgHeaderSize)
        SendToPeers(fpgaVersionMsg.view());
    SendToPeers(userCfgMsg.view());
}

// --- configuration ---------------------------------------------------------------------------

// A record never heard from the head is addressed as if the head had sent it.
void TConHead::addressAsFromHead(TConMsg& Stored, int Size, uint8_t MsgType) const
{
    if (Stored.Length() >= ConMsgHeaderSize)
        return;
    Stored.setLength(uint16_t(Size));
    Stored.setTx(Node());
    Stored.setRx(NodeConsole);
    ::SetMsgType(Stored, MsgType, Node());
}

void TConHead::setVersionInfo(const TVersionInfo& Ver)
{
    addressAsFromHead(versionMsg, VersionMsgSize, mtVersionData);
    Ver.encode(versionMsg.data() + ConMsgHeaderSize);
}

void TConHead::SetUserCfg(const TUserCfg& Cfg)
{
    addressAsFromHead(userCfgMsg, UserCfgMsgSize, mtBBUserData);
    userCfgMsg.setBytes(ConMsgHeaderSize, Cfg.Bytes.data(), Cfg.Bytes.size());
    // deriveDeviceKind runs before the head-type fill; a head-type byte of 0 takes the type from
    // the stored version reply.
    deriveDeviceKind();
    if (userCfgMsg.u8(UserCfgHeadTypeAt) == 0)
        userCfgMsg.setU8(UserCfgHeadTypeAt, uint8_t(GetHeadType()));
    HasUserCfg = true;
    CheckBinFile();
    // The exchange keeps copies of both records; an empty version record is not stored.
    if (TBasicConExchange* ex = Connection()) {
        TNodeParamsRec params;
        GetParamsRec(params);
        ex->StoreParamsRec(params);
        TNodeVersionRec ver;
        GetVersionRec(ver);
        if (ver.Length() > 0)
            ex->StoreVersionRec(ver);
    }
    // The parameters are sent again at the next alive that allows it.
    ParamsDirty = true;
}

int TConHead::GetHeadType() const
{
    return VersionInfo().HeadType();
}

TVersionInfo TConHead::VersionInfo() const
{
    return TVersionInfo::decode(versionMsg.view());
}

TUserCfg TConHead::UserCfg() const
{
    return TUserCfg::decode(userCfgMsg.view());
}

TFpgaVersionInfo TConHead::FpgaVersion() const
{
    return TFpgaVersionInfo::decode(fpgaVersionMsg.view());
}
