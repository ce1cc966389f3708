#include "links/con_qelm_com.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/sonar_processor.h"
#include "links/link_hooks.h"
#include "links/links_log.h"
#include "links/v3_protocol.h"

TConQelmCom::TConQelmCom(QObject* owner, TV4FrameCutter::TickSource ticks)
    : TConNode(owner), comPort(new TV4ComPort(this, std::move(ticks)))
{
    SetNode(NodeConsole);
    comPort->SetUseEventChar(false);
    comPort->SetRxSleepTime(1);
    comPort->OnV4Activity = [this](QObject*) {
        QPointer<TConQelmCom> self(this);
        if (OnComActivity)
            OnComActivity(this, lastTx);
        if (self)
            NodeActivity(this, lastTx);
    };
    v3Timer.setSingleShot(true);
    v3Timer.setInterval(V3TimeoutMs);
    connect(&v3Timer, &QTimer::timeout, this, [this] { V3Timeout(); });
    switchTimer.setSingleShot(true);
    switchTimer.setInterval(SwitchDelayMs);
    connect(&switchTimer, &QTimer::timeout, this, [this] {
        ClosePort();
        v3 = switchTo;
        OpenPort();
    });
}

TConQelmCom::~TConQelmCom()
{
    SetActive(false);
}

// --- settings --------------------------------------------------------------------------------

void TConQelmCom::ReadRegistry()
{
    if (!RegCtrl)
        return;
    TRegistryCtrl& r = *RegCtrl;
    enabled = r.ReadBool(Key, QStringLiteral("Enabled"), false);
    portSetting = r.ReadInteger(Key, QStringLiteral("Port"), 0);
    if (portSetting > 0)
        comPort->SetPort(uint32_t(portSetting));
    // The user rate first: "Baud" 13 picks it, any other "Baud" wins over it.
    comPort->SetBaudRateUser(uint32_t(r.ReadInteger(Key, QStringLiteral("BaudRate"), 115200)));
    const uint8_t baud = r.ReadByte(Key, QStringLiteral("Baud"), br115200);
    comPort->SetBaudRate(baud <= brUser ? TBaudRate(baud) : br115200);
    comPort->SetRxSleepTime(uint32_t(r.ReadInteger(Key, QStringLiteral("ComRxSleepTime"), 1)));
    v3 = r.ReadBool(Key, QStringLiteral("ComV3Mode"), false);
    DynamicV3V4 = r.ReadBool(Key, QStringLiteral("DynamicV3V4Mode"), false);
    Priority = TPriority(r.ReadInteger(Key, QStringLiteral("Priority"), 128));
    ConClass = atQelm;
}

void TConQelmCom::WriteRegistry()
{
    if (!RegCtrl)
        return;
    TRegistryCtrl& r = *RegCtrl;
    r.WriteBool(Key, QStringLiteral("Enabled"), enabled);
    r.WriteInteger(Key, QStringLiteral("Port"), portSetting);
    r.WriteByte(Key, QStringLiteral("Baud"), comPort->BaudRate());
    r.WriteInteger(Key, QStringLiteral("BaudRate"), int(comPort->ComPort()->BaudRateUser()));
    r.WriteInteger(Key, QStringLiteral("ComRxSleepTime"), int(comPort->RxSleepTime()));
    r.WriteBool(Key, QStringLiteral("ComUseEventChar"), false);
    r.WriteBool(Key, QStringLiteral("ComV3Mode"), v3);
}

// --- activation and the port -----------------------------------------------------------------

void TConQelmCom::SetActive(bool Value)
{
    if (Value) {
        if (Active())
            return;
        ReadRegistry();
        Ready = enabled && portSetting != 0;
        if (Ready) {
            OpenPort();
            Ready = comPort->Active();
        }
    } else {
        switchTimer.stop();
        ClosePort();
        v3Timer.stop();
        v3Started = false;
    }
    TConNode::SetActive(Value);
}

void TConQelmCom::OpenPort()
{
    if (v3 && !v3Started) {
        v3Started = true;
        pending.fill(false);
        v3Waiting = false;
        aliveFlags = 0x40;
    }
    vuskState = 0;
    comPort->OnRx = [this](QObject*, QByteArrayView rec) {
        if (v3)
            ReceiveV3Reply(rec);
        else
            ReceiveV4Message(rec);
    };
    comPort->OnV4Error = [this](QObject*, TV4SerError err) {
        if (OnComError)
            OnComError(this, err);
    };
    comPort->OnTmo = [this](QObject*) {
        if (v3)
            return;
        flushFrames();
        comPort->WriteStr(QByteArrayLiteral(" "));   // keeps the far end's link awake
    };
    comPort->V4Mode = true;
    comPort->SetV4SyncChar(v3 ? '%' : V4Sync);
    nodeTable.fill(0);
    comPort->Open();
    if (comPort->Connected() && OnComError)
        OnComError(this, serOK);
    qCDebug(lcLinks, "ConQelmCom.Open V3Mode %d", int(v3));
}

void TConQelmCom::ClosePort()
{
    flushFrames();
    comPort->Close();
}

bool TConQelmCom::mayWrite() const
{
    return CanSend() && comPort->Active();
}

// --- V4 --------------------------------------------------------------------------------------

void TConQelmCom::ReceiveV4Message(QByteArrayView Rec)
{
    if (!Connection())
        return;
    // One buffer for every record; a delivery nested in another (none is expected: the port
    // does not read while its handlers run) gets its own.
    if (receiving) {
        TConMsg own;
        ReceiveV4Message(Rec, own);
        return;
    }
    receiving = true;
    QPointer<TConQelmCom> self(this);
    ReceiveV4Message(Rec, received);
    if (self)
        receiving = false;
}

void TConQelmCom::ReceiveV4Message(QByteArrayView Rec, TConMsg& m)
{
    if (!RebuildV4Message(Rec, m)) {
        ++shortRecords;
        comPort->RecordDropped();
        qCDebug(lcLinks, "ConQelmCom: record of %d bytes dropped", int(Rec.size()));
        return;
    }
    if (comPort->RecordInDoubt() && !HeadData::LineChecksOut(m.view())) {
        // Sync was in doubt and the line does not hold together: a cut frame and the next.
        qCDebug(lcLinks, "ConQelmCom: spliced record of %d bytes dropped", int(Rec.size()));
        comPort->RefuseRecord();
        return;
    }
    StampTime(m);
    const TNodes frameTx = m.Tx();
    lastTx = frameTx;
    const TNodes origin = m.Node();
    if (frameTx != origin) {
        nodeTable[origin] = frameTx;   // writes for origin go through frameTx
        m.setTx(origin);
    }
    QPointer<TConQelmCom> self(this);
    if (m.MsgType() == mtLanStatus) {
        lanStatus = m.view().u8(ConMsgOffset::Payload);
        if (OnLanStatus)
            OnLanStatus(this);
        if (!self)
            return;
    }
    if (m.Tx() == NodeQelm) {
        uint8_t state = vuskState;
        if (m.MsgType() == mtAlive || m.MsgType() == mtVuskData)
            state = 2;
        else if (m.MsgType() == mtTimeout)
            state = 1;
        if (state != vuskState) {
            vuskState = state;
            if (OnVuskStatus)
                OnVuskStatus(this);
            if (!self)
                return;
        }
    }
    TBasicConExchange* ex = Connection();
    if (!ex)
        return;
    if (ProxyQelm)
        ex->Send(this, m.Rx(), m.Rx() == NodeQelm, m.view());
    else if (ProxyHead || m.Rx() == Node())
        ex->Send(this, m.Tx(), frameTx == NodeQelm, m.view());
}

void TConQelmCom::WriteV4Frame(const TConMsgView& Msg, TNodes Rx)
{
    // Built in place at the end of the pass's frames rather than aside and copied there.
    const qsizetype at = AppendV4Frame(Msg, outFrames);
    if (at < 0)
        return;
    outFrames[at + 8] = char(Rx);
    if (outFrames.size() >= 4096) {
        flushFrames();
    } else if (!flushPosted) {
        flushPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { flushPosted = false; flushFrames(); }, Qt::QueuedConnection);
    }
}

void TConQelmCom::flushFrames()
{
    if (outFrames.isEmpty())
        return;
    if (comPort->Active())
        comPort->WriteStr(outFrames);
    outFrames.resize(0);
}

void TConQelmCom::Write(const TConMsgView& Msg)
{
    if (Msg.valid() && mayWrite()) {
        if (v3) {
            TranslateToV3(Msg);
        } else {
            const TNodes via = nodeTable[Msg.Node()];
            WriteV4Frame(Msg, via ? via : Msg.Rx());
        }
    }
    TConNode::Write(Msg);
}

// --- V3 sending ------------------------------------------------------------------------------

bool TConQelmCom::v3Allowed(const char* routine) const
{
    if (!v3) {
        qCWarning(lcLinks, "%s : Mode Must be V3", routine);
        return false;
    }
    if (v3Waiting) {
        qCDebug(lcLinks, "Send Command Failed, Waiting for Reply to cmd %d", lastCode);
        return false;
    }
    return mayWrite();
}

void TConQelmCom::V3Send(const QByteArray& Block, uint8_t Code)
{
    lastCode = Code;
    v3Timer.start();
    v3Waiting = true;
    flushFrames();
    if (comPort->Active())
        comPort->WriteStr(V3::CommandLine(Block));
}

void TConQelmCom::SendCommandV3(uint8_t Code)
{
    if (!v3Allowed("SendCommandV3"))
        return;
    V3Send(V3::CommandBlock(v3Addr, Code), Code);
    if (Code == V3::cmToV4)
        SetV3Mode(false);
}

void TConQelmCom::SendGetDataV3(uint32_t Value)
{
    if (!v3Allowed("SendGetDataV3"))
        return;
    V3Send(V3::GetDataBlock(v3Addr, Value), V3::cmGetData);
}

void TConQelmCom::SendHeadCommandV3(const QByteArray& Bytes)
{
    if (Bytes.isEmpty() || !v3Allowed("SendHeadCommandV3"))
        return;
    V3Send(V3::HeadCommandBlock(v3Addr, Bytes), uint8_t(Bytes[0]));
}

void TConQelmCom::V3Timeout()
{
    aliveFlags = 0x40;
    v3Timer.stop();
    v3Waiting = false;
    comPort->ClearBuffer();
    qCDebug(lcLinks, "V3 TMO, No Reply to cmd %d", lastCode);
}

void TConQelmCom::SetV3Mode(bool Value)
{
    if (Value == v3 || !DynamicV3V4)
        return;
    switchTo = Value;
    switchTimer.start();
}

void TConQelmCom::sendPending(Pending p)
{
    pending[p] = false;
    switch (p) {
    case pdParams:
        if (pending[pdGain]) {
            // The gain waiting to go out is part of the parameters about to go.
            paramsRecord.replace(28, 8, gainBlock.mid(1, 8));
            pending[pdGain] = false;
        }
        SendHeadCommandV3(paramsRecord.left(V3::ParamsCommandSize));
        break;
    case pdGain: SendHeadCommandV3(gainBlock); break;
    case pdAux: SendHeadCommandV3(auxBlock.left(auxSize)); break;
    case pdGetData: SendGetDataV3(getDataValue); break;
    case pdCode15: SendCommandV3(V3::cmCode15); break;
    case pdCode32: SendCommandV3(V3::cmToV4); break;
    case PendingCount: break;
    }
}

void TConQelmCom::sendOrPend(Pending p)
{
    if (v3Waiting)
        pending[p] = true;
    else
        sendPending(p);
}

void TConQelmCom::SendNextPending()
{
    if (v3Waiting)
        return;
    for (int p = 0; p < PendingCount; ++p)
        if (pending[size_t(p)]) {
            sendPending(Pending(p));
            return;
        }
}

void TConQelmCom::TranslateToV3(const TConMsgView& M)
{
    switch (M.MsgType()) {
    case mtReBoot:
        v3Addr = M.Node();
        SendCommandV3(V3::cmReBoot);
        return;
    case mtSendVersion: SendCommandV3(V3::cmVersion); return;
    case mtSendBBUser: SendCommandV3(V3::cmBBUser); return;
    case mtSendData:
        SendNextPending();
        getDataValue = M.u8(ConMsgOffset::Payload);
        sendOrPend(pdGetData);
        return;
    case mtAuxData:
        auxSize = V3::AuxCommandSize(M);
        if (auxSize > V3::AuxBlockSize) {
            // Cut, the head would act on a text nobody sent.
            ++refusedAux;
            qCWarning(lcLinks, "ConQelmCom: aux text of %d characters refused, a V3 head takes at most %d",
                      auxSize - 3, V3::AuxTextMax);
            return;
        }
        auxBlock = V3::AuxBlock(M);
        sendOrPend(pdAux);
        return;
    case mtHeadCommand:
        switch (M.u8(ConMsgOffset::Payload)) {
        case 1:
        case 29:
            paramsRecord = V3::ParamsRecord(M);
            sendOrPend(pdParams);
            return;
        case 12:
            gainBlock = V3::GainBlock(M);
            sendOrPend(pdGain);
            return;
        case 30:
            gainBlock = V3::GainFromChannelBlock(M, paramsRecord);
            sendOrPend(pdGain);
            return;
        case 15: sendOrPend(pdCode15); return;
        case 32: sendOrPend(pdCode32); return;
        default:
            LinkBeep();
            qCDebug(lcLinks, "Unexpected Head Command");
            return;
        }
    default:
        LinkBeep();
        qCDebug(lcLinks, "Unexpected message type %d for V3", M.MsgType());
    }
}

// --- V3 receiving ----------------------------------------------------------------------------

void TConQelmCom::post(TConMsg& Msg)
{
    StampTime(Msg);
    if (TBasicConExchange* ex = Connection())
        ex->Send(this, ProxyQelm ? Msg.Rx() : Msg.Tx(), false, Msg.view());
}

void TConQelmCom::PostAlive(uint8_t Addr)
{
    TConMsg m = V3::AliveMessage(Addr, aliveFlags);
    qCDebug(lcLinks, "Post Alive");
    post(m);
}

void TConQelmCom::ReceiveV3Reply(QByteArrayView Rec)
{
    V3::Reply r;
    if (!V3::ParseReply(Rec, r)) {
        ++refusedV3;
        if (Rec.size() > V3::MaxReply)
            qCDebug(lcLinks, "TConQelmCom.CommsRxV3, Message too long");
        else
            qCDebug(lcLinks, "TConQelmCom.CommsRxV3, reply of %d bytes dropped", int(Rec.size()));
        return;
    }
    tickFlag = false;
    v3Timer.stop();
    v3Waiting = false;
    if (!Connection())
        return;
    QPointer<TConQelmCom> self(this);
    // A data-carrying reply becomes a node message for the head's node list.
    const auto postReply = [&](const char* trace) {
        TConMsg m = V3::ReplyMessage(r, V3Txf, V3Slope);
        if (trace)
            qCDebug(lcLinks, "%s", trace);
        post(m);
        return bool(self);
    };
    switch (r.Type) {
    case V3::rtData:
        if (!postReply(nullptr))
            return;
        break;
    case V3::rtVersion:
        if (!postReply("Post Version"))
            return;
        break;
    case V3::rtBBUser:
        if (!postReply("Post BBUser"))
            return;
        aliveFlags |= 0x80;
        break;
    case V3::rtAux:
        if (!postReply("Post AuxRep"))
            return;
        sendOrPend(pdGetData);
        break;
    case V3::rtBusy:
        qCDebug(lcLinks, "BusyRep, LC=%d", lastCode);
        if (lastCode == V3::cmGetData)
            pending[pdGetData] = true;
        break;
    case V3::rtAck:
        qCDebug(lcLinks, "AckRep, LC=%d", lastCode);
        if (lastCode == V3::cmParams)
            aliveFlags &= uint8_t(~0x40);
        break;
    case V3::rtNak:
        qCDebug(lcLinks, "NakRep, LC=%d", lastCode);
        if (lastCode == V3::cmPoll) {
            PostAlive(r.Addr);
            if (!self)
                return;
        }
        break;
    default:
        LinkBeep();
        qCDebug(lcLinks, "Unexpected V3 reply type %d", r.Type);
    }
    SendNextPending();
}

void TConQelmCom::TimerTick(QObject* Sender)
{
    if (v3 && tickFlag && !v3Waiting)
        SendCommandV3(V3::cmPoll);
    tickFlag = true;
    TConNode::TimerTick(Sender);
}
