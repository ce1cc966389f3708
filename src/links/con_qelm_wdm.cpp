#include "links/con_qelm_wdm.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "links/generic_data_msg.h"
#include "links/link_hooks.h"
#include "links/links_log.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint8_t SpeedCodeCount = 9;
constexpr uint32_t SpeedBaud[SpeedCodeCount] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 153600};

uint32_t baudOfCode(uint8_t code)
{
    return code < SpeedCodeCount ? SpeedBaud[code] : 0;
}

const char* const AuxStatusNames[8] = {"ErNone", "ErFrame", "ErParity", "ErOverrun", "ErBreak", "ErLostMsg", "ErTmo", "BadCRC"};

constexpr int WaitListSize = 13;   // the stop event, then the twelve semaphores
constexpr int FirstRotated = 8;    // the receive events rotate so a busy one cannot starve the rest
constexpr size_t MaxBatch = 64;    // events handed over at one wake, at most

} // namespace

// --- TDrvThread ------------------------------------------------------------------------------

TDrvThread::TDrvThread(TNodeHandle Window, std::array<TSemaphore*, 12> Events)
    : window(std::move(Window)), events(Events)
{
}

TDrvThread::~TDrvThread()
{
    Stop();
}

void TDrvThread::Stop()
{
    terminated = true;
    stopEvent.Set();
    wait();
}

void TDrvThread::run()
{
    std::array<TWaitObject*, WaitListSize> list{};
    std::array<int, WaitListSize> index{};
    list[0] = &stopEvent;
    for (int i = 1; i < WaitListSize; ++i) {
        list[size_t(i)] = events[size_t(i - 1)];
        index[size_t(i)] = i;
    }
    // What is signalled together (a line's parts come with one release) goes to the main thread
    // together, at one wake after the last, in the order taken.
    std::vector<TNodePost> batch;
    const auto take = [&](int TimeoutMs) {
        std::rotate(list.begin() + FirstRotated, list.begin() + FirstRotated + 1, list.end());
        std::rotate(index.begin() + FirstRotated, index.begin() + FirstRotated + 1, index.end());
        const int r = WaitForAny(list, TimeoutMs);
        if (r == WaitFailed)
            qCDebug(lcLinks) << "ConQelmWdm.TDrvThread wait failed";
        else if (r > 0)
            batch.push_back({TConQelmWdm::UM_DrvEvent, quintptr(index[size_t(r)]), 0});
        return r;
    };
    while (!terminated) {
        batch.clear();
        int r = take(WaitInfinite);
        while (r > 0 && !terminated && batch.size() < MaxBatch)
            r = take(0);
        if (!batch.empty() && !terminated)
            window->PostMessages(batch);
        if (r == WaitFailed || r == 0)
            break;
    }
    qCDebug(lcLinks) << "ConQelmWdm.TDrvThread Finished";
}

// --- TConQelmWdm -----------------------------------------------------------------------------

TConQelmWdm::TConQelmWdm(bool IsPci, QObject* owner)
    : TConNode(owner), isPci(IsPci), backend(&AbsentQelmBackend())
{
    SetNode(NodeConsole);
    ConClass = atQelm;
    Priority = 128;
    std::copy(QelmBBUserDefault.begin(), QelmBBUserDefault.end(), bbUser.begin());

    const uint8_t out[10] = {22, 0, 24, 0, 0x00, 0x03, 0x0F, 0xFF, 0x0F, 0x01};
    std::copy(std::begin(out), std::end(out), vuskOut.begin());
    vuskOut[10] = 0x01;
    for (int i = 0; i < 7; ++i)
        vuskOut[size_t(11 + 2 * i)] = i < 5 ? 4 : 1;

    for (TConMsg* m : {&vuskDataMsg, &vuskTimeoutMsg}) {
        *m = TConMsg(39);
        m->setTx(NodeQelm);
        m->setRx(NodeConsole);
        ::SetMsgType(*m, m == &vuskDataMsg ? mtVuskData : mtTimeout, NodeQelm);
    }
}

TConQelmWdm::~TConQelmWdm()
{
    SetActive(false);
    CloseDriver();
}

void TConQelmWdm::SetDriverBackend(TQelmDriverBackend* Backend)
{
    backend = Backend ? Backend : &AbsentQelmBackend();
}

void TConQelmWdm::trace(const char* Format) const
{
    if (lcLinks().isDebugEnabled())
        qCDebug(lcLinks).noquote() << QString::asprintf(Format, qPrintable(driver ? driver->ErrorText() : QString()));
}

bool TConQelmWdm::ioctl(uint32_t Code, std::span<const uint8_t> In, std::span<uint8_t> Out, uint32_t& Returned)
{
    Returned = 0;
    return driver && driver->Ioctl(Code, In, Out, Returned);
}

bool TConQelmWdm::ReadRegistry()
{
    if (!RegCtrl)
        return false;
    if (!RegCtrl->ValueExists(Key, QStringLiteral("Irq"))) {
        LinkMessage(QStringLiteral("Missing Registry %1\\%2, Run Setup").arg(RegCtrl->RegPath(), Key));
        return false;
    }
    lanEnabled = RegCtrl->ReadBool(Key, QStringLiteral("LanEnabled"), true);
    ReadQelmBBUser(*RegCtrl, Key, bbUser.data());
    Priority = TPriority(std::clamp(RegCtrl->ReadInteger(Key, QStringLiteral("Priority"), 128), 0, 255));
    ConClass = atQelm;
    return true;
}

void TConQelmWdm::SetActive(bool Value)
{
    if (Value && !Active()) {
        registryPresent = ReadRegistry();
        Ready = registryPresent && lanEnabled;
        if (Ready) {
            OpenDriver();
            Ready = IsOpen();
        }
        TConNode::SetActive(true);
        if (!Active()) {
            CloseDriver();
            return;
        }
        SetLanStatus(1);
        VuskWrite();
    } else if (!Value && Active()) {
        CloseDriver();
        TConNode::SetActive(false);
    }
}

void TConQelmWdm::OpenDriver()
{
    relay.fill(0);
    if (!driver) {
        driver = backend->Open(DevicePath());
        if (!driver)
            return;   // no card or no driver: the group shows the card as absent
    }
    if (!CheckVersion()) {
        LinkMessage(QStringLiteral("Driver %1 has incorrect Version, must be Version [%2] or Higher")
                             .arg(DevicePath())
                             .arg(MinDriverVersion));
        CloseDriver();
        return;
    }
    for (int i = 0; i < SemCount; ++i)
        sems[size_t(i)] = std::make_unique<TSemaphore>(i == SdlcTx ? 1 : 0);
    vuskState = 0;
    channel[NodeQelm] = chVusk;
    channel[251] = chNone;
    const QByteArray record = StartRecord();
    if (!ioctl(QelmIoctl::Start, std::span(reinterpret_cast<const uint8_t*>(record.constData()), size_t(record.size())))) {
        trace("ERROR: Start DeviceIoControl returns %s");
        CloseDriver();
        return;
    }
    uint8_t rev[4] = {};
    if (ioctlOut(QelmIoctl::LanRevision, rev))
        lanRevision = LE::get32(rev);
    // The semaphore behind each event index 1..12.
    static constexpr Sem EventSem[12] = {VuskStat, Aux1Stat, Aux2Stat, LanStat, SdlcStat, Aux1Act,
                                         Aux2Act, VuskData, Aux1Rx, Aux2Rx, LanRx, SdlcRx};
    std::array<TSemaphore*, 12> events{};
    for (int i = 0; i < 12; ++i)
        events[size_t(i)] = sems[size_t(EventSem[i])].get();
    thread = std::make_unique<TDrvThread>(GetHandle(), events);
    thread->start();
}

bool TConQelmWdm::CheckVersion()
{
    uint8_t v[4] = {};
    const bool ok = ioctlOut(QelmIoctl::Versions, v);
    const uint32_t both = ok ? LE::get32(v) : 0;
    driverVersion = uint16_t(both);
    fpgaVersion = uint16_t(both >> 16);
    return driverVersion >= MinDriverVersion;
}

void TConQelmWdm::CloseDriver()
{
    if (thread) {
        thread->Stop();
        thread.reset();
    }
    driver.reset();
    for (auto& s : sems)
        s.reset();
    ReleaseHandle();   // events posted before this point belong to the closed device
}

QByteArray TConQelmWdm::StartRecord() const
{
    // Board-user bytes past the block read as 0, whatever index byte 52 makes.
    auto B = [this](int i) -> uint8_t { return i >= 0 && i < int(bbUser.size()) ? bbUser[size_t(i)] : 0; };
    const int profile = 2 * B(52);
    QByteArray rec(isPci ? 92 : 48, '\0');
    auto* r = reinterpret_cast<uint8_t*>(rec.data());
    auto handle = [this](Sem s) { return sems[size_t(s)] ? sems[size_t(s)]->Handle() : 0u; };
    r[0] = 0xFF;
    r[1] = B(12 + profile);
    r[2] = B(20);
    LE::put32(r + 4, handle(LanRx));
    LE::put32(r + 8, handle(LanTx));
    LE::put32(r + 12, handle(LanStat));
    LE::put32(r + 16, isPci ? baudOfCode(B(12 + profile + 22)) : B(12 + profile + 22));
    LE::put32(r + 20, handle(VuskData));
    LE::put32(r + 24, handle(VuskStat));
    LE::put32(r + 32, isPci ? baudOfCode(B(12 + profile + 10)) : B(12 + profile + 10));
    LE::put32(r + 36, handle(Aux1Rx));
    LE::put32(r + 40, handle(Aux1Stat));
    LE::put32(r + 44, handle(Aux1Act));
    if (!isPci)
        return rec;
    LE::put32(r + 48, baudOfCode(B(46 + 10 + profile)));
    LE::put32(r + 52, handle(Aux2Rx));
    LE::put32(r + 56, handle(Aux2Stat));
    LE::put32(r + 60, handle(Aux2Act));
    LE::put32(r + 64, UseCfg ? uint32_t(B(74) | B(75) << 8 | B(76) << 16 | uint32_t(B(77)) << 24) : SdlcBaud);
    LE::put32(r + 68, handle(SdlcRx));
    LE::put32(r + 72, handle(SdlcTx));
    LE::put32(r + 76, handle(SdlcStat));
    const bool enables[5] = {EnLan, EnVusk, EnAux1, EnAux2, EnSdlc};
    for (int i = 0; i < 5; ++i)
        r[80 + i] = enables[i] ? 1 : 0;
    const uint8_t serial[7] = {PRMR1, PRMR2, PTMR1, PTMR2, PTMR3, APCR, uint8_t(EnAutoBaud ? 1 : 0)};
    const int fromBlock[7] = {68, 69, 70, 71, 72, 46, 47};
    for (int i = 0; i < 7; ++i)
        r[85 + i] = UseCfg ? B(fromBlock[i]) : serial[i];
    return rec;
}

void TConQelmWdm::WndProc(int Msg, quintptr WParam, qintptr LParam)
{
    if (Msg != UM_DrvEvent) {
        TConNode::WndProc(Msg, WParam, LParam);
        return;
    }
    if (!driver)
        return;
    switch (int(WParam)) {
    case 1: VuskStatusEvent(); break;
    case 2: AuxStatusEvent(1); break;
    case 3: AuxStatusEvent(2); break;
    case 4: LanStatusEvent(); break;
    case 5: break;   // SDLC status: nothing to read
    case 6: AuxActivityEvent(1); break;
    case 7: AuxActivityEvent(2); break;
    case 8: VuskDataEvent(); break;
    case 9: AuxReceive(1); break;
    case 10: AuxReceive(2); break;
    case 11: LanReceive(); break;
    case 12: SdlcReceive(); break;
    default: break;
    }
}

void TConQelmWdm::deliver(TConMsg& Msg, TNodes nd, bool FirstOnly)
{
    if (CanSend())
        if (TBasicConExchange* ex = Connection())
            ex->Send(this, nd, FirstOnly, Msg);
}

void TConQelmWdm::LanReceive()
{
    if (!Active())
        return;
    std::array<uint8_t, MaxLanMessage> buf{};
    uint32_t n = 0;
    if (!ioctl(QelmIoctl::LanRead, {}, buf, n)) {
        trace("ERROR: LanRxReady DeviceIoControl returns %s");
        return;
    }
    if (n < uint32_t(ConMsgHeaderSize) || n > uint32_t(MaxLanMessage) || LE::get16(buf.data()) != n) {
        ++droppedReads;
        qCDebug(lcLinks, "LanRxReady bad count %u", n);
        return;
    }
    TConMsg m = TConMsg::copyOf(TConMsgView(buf.data(), n));
    const TNodes t = m.Tx();
    const TNodes origin = m.Node();
    channel[t] = chLan;
    if (t != origin) {
        // Relayed through LAN node t: it speaks for origin, and writes to origin go through t.
        relay[origin] = t;
        m.setTx(origin);
        channel[origin] = chLan;
    }
    StampTime(m);
    SetLanStatus(1);
    if (OnLanData)
        OnLanData(this, m);
    deliver(m, m.Tx(), false);
}

void TConQelmWdm::LanStatusEvent()
{
    uint8_t s[2] = {};
    if (!ioctlOut(QelmIoctl::LanStatus, s)) {
        trace("ERROR: TLanStatusWatch.DeviceIoControl returns %s");
        return;
    }
    if (s[0] == LanNID)
        lanStatusExtra = s[1];
    SetLanStatus(s[0]);
    if (lanStatus == LanRecon)
        ForgetLanNodes();
}

void TConQelmWdm::SetLanStatus(uint8_t S)
{
    // A reconfiguring LAN is worth reporting each time: the group counts them.
    if (S == lanStatus && S != LanRecon)
        return;
    lanStatus = S;
    if (OnLanStatus)
        OnLanStatus(this);
}

void TConQelmWdm::ForgetLanNodes()
{
    for (int nd = 0; nd < 256; ++nd) {
        if (channel[size_t(nd)] != chLan)
            continue;
        channel[size_t(nd)] = chUnknown;
        relay[size_t(nd)] = 0;
        if (CanSend())
            if (TBasicConExchange* ex = Connection())
                ex->InvalidateNode(TNodes(nd));
    }
}

void TConQelmWdm::SetVuskState(uint8_t S)
{
    if (S == vuskState)
        return;
    vuskState = S;
    if (OnVuskStatus)
        OnVuskStatus(this);
}

void TConQelmWdm::VuskDataEvent()
{
    uint8_t data[24] = {};
    if (!ioctlOut(QelmIoctl::VuskRead, data)) {
        trace("ERROR: VuskRxReady DeviceIoControl returns %s");
        return;
    }
    vuskDataMsg.setBytes(ConMsgOffset::Payload, data, sizeof data);
    channel[NodeQelm] = chVusk;
    StampTime(vuskDataMsg);
    SetVuskState(2);
    if (OnVuskData)
        OnVuskData(this, vuskDataMsg);
    deliver(vuskDataMsg, NodeQelm, true);   // the master of the hand controller only
    VuskWrite();
}

void TConQelmWdm::VuskStatusEvent()
{
    uint8_t s = 0;
    if (!ioctlOut(QelmIoctl::VuskStatus, std::span(&s, 1))) {
        trace("ERROR: TLanStatusWatch.DeviceIoControl returns %s");
        return;
    }
    if (channel[NodeQelm] == chVusk) {
        StampTime(vuskTimeoutMsg);
        SetVuskState(1);
        deliver(vuskTimeoutMsg, NodeQelm, true);
    }
    channel[NodeQelm] = chUnknown;
    VuskWrite();
}

void TConQelmWdm::VuskWrite()
{
    if (!Active() || !EnVusk || !driver)
        return;
    TVuskRec rec;
    std::copy(vuskOut.begin() + 4, vuskOut.end(), rec.begin());
    SetVuskChecksum(rec);
    std::copy(rec.begin(), rec.end(), vuskOut.begin() + 4);
    if (!ioctl(QelmIoctl::VuskWrite, vuskOut))
        trace("ERROR: VuskWrite.DeviceIoControl returns %s");
}

void TConQelmWdm::AuxStatusEvent(int Ch)
{
    uint8_t s = 0;
    if (!ioctlOut(Ch == 1 ? QelmIoctl::Aux1Status : QelmIoctl::Aux2Status, std::span(&s, 1))) {
        trace("ERROR: AuxStatus DeviceIoControl returns %s");
        return;
    }
    auxStatus[size_t(Ch - 1)] = s;
    qCDebug(lcLinks, "Read Aux Status %s", s < 8 ? AuxStatusNames[s] : "?");
    if (const auto& ev = Ch == 1 ? OnAux1Status : OnAux2Status)
        ev(this);
}

void TConQelmWdm::AuxActivityEvent(int Ch)
{
    const TNodes nd = lastAuxNode[size_t(Ch - 1)];
    if (const auto& ev = Ch == 1 ? OnAux1Activity : OnAux2Activity)
        ev(this, nd);
    NodeActivity(this, nd);
}

void TConQelmWdm::AuxReceive(int Ch)
{
    if (!Active() || !(Ch == 1 ? EnAux1 : EnAux2))
        return;
    uint8_t len[4] = {};
    if (!ioctlOut(Ch == 1 ? QelmIoctl::Aux1Length : QelmIoctl::Aux2Length, len))
        trace("ERROR: GetAuxLen DeviceIoControl returns %s");
    const uint32_t n = LE::get32(len);
    if (n == 0)
        return;
    std::array<uint8_t, MaxLanMessage> buf{};
    uint32_t got = 0;
    // A message of a size no node sends is still read, so it does not block the channel.
    if (!ioctl(Ch == 1 ? QelmIoctl::Aux1Read : QelmIoctl::Aux2Read, {}, std::span(buf.data(), std::min<size_t>(n, buf.size())), got)) {
        trace("ERROR: AuxRxReady DeviceIoControl returns %s");
        return;
    }
    if (n < uint32_t(ConMsgHeaderSize) || n > uint32_t(MaxLanMessage) || got != n || LE::get16(buf.data()) != n) {
        ++droppedReads;
        qCDebug(lcLinks, "AuxRxReady bad length %u", n);
        return;
    }
    TConMsg m = TConMsg::copyOf(TConMsgView(buf.data(), n));
    const TNodes tx = m.Tx();
    if (tx == NodeQelm) {
        // The hand controller speaking through a serial channel.
        if (m.MsgType() == mtVuskData) {
            std::array<uint8_t, 24> data{};
            m.view().copyOut(ConMsgOffset::Payload, data.data(), data.size());
            vuskDataMsg.setBytes(ConMsgOffset::Payload, data.data(), data.size());
            SetVuskState(2);
            if (OnVuskData)
                OnVuskData(this, vuskDataMsg);
        } else if (m.MsgType() == mtTimeout) {
            if (channel[NodeQelm] == chVusk)
                return;   // the card's own port has it
            SetVuskState(1);
        }
    }
    if (channel[tx] == chLan)
        ForgetLanNodes();
    channel[tx] = Ch == 1 ? chAux1 : chAux2;
    lastAuxNode[size_t(Ch - 1)] = tx;
    StampTime(m);
    if (const auto& ev = Ch == 1 ? OnAux1Data : OnAux2Data)
        ev(this, m);
    deliver(m, tx, false);
}

void TConQelmWdm::SdlcReceive()
{
    std::array<uint8_t, 1024> frame{};
    uint32_t n = 0;
    if (!ioctl(QelmIoctl::SdlcRead, {}, frame, n)) {
        trace("ERROR: TConQelmWdm.SdlcMsgReady DeviceIoControl returns %s");
        return;
    }
    n = std::min<uint32_t>(n, uint32_t(frame.size()));
    qCDebug(lcLinks, "Sdlc Read N=%u", n);
    if (n <= 3 || !OnSdlcData)
        return;
    crc.Reset();
    crc.Add(std::span(frame.data(), n - 2));
    if (crc.Result() != LE::get16(frame.data() + n - 2)) {
        sdlcStatus = 7;
        if (OnSdlcStatus)
            OnSdlcStatus(this);
        return;
    }
    const TConMsg m = MakeGenericDataMsg(SdlcNode, SdlcGenericType,
                                         QByteArrayView(reinterpret_cast<const char*>(frame.data()), n));
    OnSdlcData(this, m);
}

void TConQelmWdm::Write(const TConMsgView& Msg)
{
    if (!CanSend() || !driver || !Msg.valid() || Msg.Length() > MaxWrite)
        return;
    const TNodes rx = Msg.Rx();
    const uint8_t ch = channel[rx];
    if (ch == chUnknown) {
        qCDebug(lcLinks, "TQelmPciCard.Write Unknown ComDev on node %d", rx);
        if (rx == NodeAll)
            LanWrite(Msg);
        AuxWrite(1, Msg);
        return;
    }
    switch (ch) {
    case chLan:
        if (const TNodes via = relay[Msg.Node()]) {
            // The caller's message stays as it is: it may go to other links after this one.
            TConMsg relayed = TConMsg::copyOf(Msg);
            relayed.setRx(via);
            LanWrite(relayed);
        } else {
            LanWrite(Msg);
        }
        break;
    case chAux1: AuxWrite(1, Msg); break;
    case chAux2: AuxWrite(2, Msg); break;
    case chVusk:
        if (Msg.MsgType() == mtVuskReq) {
            // Sent with the next output record.
            Msg.copyOut(ConMsgOffset::Payload, vuskOut.data() + 4, 20);
            Msg.copyOut(35, vuskOut.data() + 24, 2);
        }
        break;
    default: break;
    }
    TConNode::Write(Msg);
}

void TConQelmWdm::LanWrite(const TConMsgView& Msg)
{
    if (!Active() || !EnLan || !sems[LanTx])
        return;
    // The driver releases the transmitter once it can take a message.
    if (!sems[LanTx]->Wait(1000)) {
        qCDebug(lcLinks, "WriteToLan time-out, node %d dropped", Msg.Rx());
        return;
    }
    if (!ioctl(QelmIoctl::LanWrite, std::span(Msg.data(), Msg.Length())))
        trace("ERROR: WriteToLan.DeviceIoControl returns %s");
}

void TConQelmWdm::AuxWrite(int Ch, const TConMsgView& Msg)
{
    if (!Active() || !(Ch == 1 ? EnAux1 : EnAux2))
        return;
    if (!ioctl(Ch == 1 ? QelmIoctl::Aux1Write : QelmIoctl::Aux2Write, std::span(Msg.data(), Msg.Length())))
        trace("ERROR: WriteToAux.DeviceIoControl returns %s");
}

bool TConQelmWdm::ReadAdc(uint32_t& Adc)
{
    if (!Active() || bbUser[50] == 0)
        return false;
    uint8_t v[4] = {};
    if (!ioctlOut(QelmIoctl::AdcRead, v))
        return false;
    Adc = LE::get32(v);
    return true;
}
