#include "links/con_com.h"

#include "core/registry_ctrl.h"
#include "links/link_hooks.h"
#include "links/links_log.h"

namespace {

// Bytes of a stream message before its text: header and the u16 text length.
constexpr int StreamTextAt = 17;
// Bytes of a generic message before its data: header, u16 length, u16 generic type.
constexpr int GenericDataAt = 19;

// The n bytes a message holds from off, at most; a length field that claims more is traced.
QByteArray boundedBytes(const TConMsgView& m, int off, int claimed)
{
    const int present = std::max(0, int(m.Length()) - off);
    if (claimed > present)
        qCDebug(lcLinks, "Message type %d claims %d bytes, holds %d", m.MsgType(), claimed, present);
    const int n = std::min(claimed, present);
    return QByteArray(reinterpret_cast<const char*>(m.data()) + off, n);
}

} // namespace

TConCom::TConCom(QObject* owner) : TConNode(owner), port(new TDcComPort(this))
{
}

TConCom::~TConCom()
{
    SetActive(false);
}

bool TConCom::ReadRegistry()
{
    if (!RegCtrl || Key.isEmpty())
        return false;
    TRegistryCtrl& r = *RegCtrl;
    enabled = r.ReadBool(Key, QStringLiteral("Enabled"), false);
    port->SetDataBits(uint8_t(std::clamp(r.ReadInteger(Key, QStringLiteral("DataBits"), 8), 0, 255)));
    port->SetEventChar(r.ReadByte(Key, QStringLiteral("EventChar"), 10));
    // The user rate first: it selects brUser, which "Baud" then overrides unless it is 13.
    port->SetBaudRateUser(uint32_t(r.ReadInteger(Key, QStringLiteral("BaudRate"), 9600)));
    const uint8_t baud = r.ReadByte(Key, QStringLiteral("Baud"), br9600);
    port->SetBaudRate(baud <= brUser ? TBaudRate(baud) : br9600);
    port->SetPort(uint32_t(r.ReadInteger(Key, QStringLiteral("Port"), 1)));
    const uint8_t parity = r.ReadByte(Key, QStringLiteral("Parity"), prNone);
    port->SetParity(parity <= prSpace ? TParity(parity) : prNone);
    const uint8_t stop = r.ReadByte(Key, QStringLiteral("StopBits"), sbOneStopBit);
    port->SetStopBits(stop <= sbTwoStopBits ? TStopBits(stop) : sbOneStopBit);
    const uint8_t rts = r.ReadByte(Key, QStringLiteral("RtsFlow"), rtsEnable);
    port->FlowControl.ControlRts = rts <= rtsToggle ? TRtsFlowControl(rts) : rtsEnable;
    const uint8_t dtr = r.ReadByte(Key, QStringLiteral("DtrFlow"), dtrEnable);
    port->FlowControl.ControlDtr = dtr <= dtrHandshake ? TDtrFlowControl(dtr) : dtrEnable;
    port->FlowControl.OutCtsFlow = r.ReadBool(Key, QStringLiteral("CtsFlow"), false);
    port->FlowControl.OutDsrFlow = r.ReadBool(Key, QStringLiteral("DsrFlow"), false);
    SetLocation(r.ReadString(Key, QStringLiteral("Location"), QString()));
    Priority = TPriority(r.ReadInteger(Key, QStringLiteral("Priority"), 128));
    ConClass = atComms;
    return true;
}

bool TConCom::WriteRegistry()
{
    if (!RegCtrl || Key.isEmpty())
        return false;
    TRegistryCtrl& r = *RegCtrl;
    r.WriteBool(Key, QStringLiteral("Enabled"), enabled);
    r.WriteInteger(Key, QStringLiteral("DataBits"), port->DataBits());
    r.WriteByte(Key, QStringLiteral("EventChar"), port->EventChar());
    r.WriteInteger(Key, QStringLiteral("BaudRate"), int(port->BaudRateUser()));
    r.WriteByte(Key, QStringLiteral("Baud"), port->BaudRate());
    r.WriteInteger(Key, QStringLiteral("Port"), int(port->Port() & 0xFF));
    r.WriteByte(Key, QStringLiteral("Parity"), port->Parity());
    r.WriteByte(Key, QStringLiteral("StopBits"), port->StopBits());
    r.WriteByte(Key, QStringLiteral("RtsFlow"), port->FlowControl.ControlRts);
    r.WriteByte(Key, QStringLiteral("DtrFlow"), port->FlowControl.ControlDtr);
    r.WriteBool(Key, QStringLiteral("CtsFlow"), port->FlowControl.OutCtsFlow);
    r.WriteBool(Key, QStringLiteral("DsrFlow"), port->FlowControl.OutDsrFlow);
    return true;
}

void TConCom::SetActive(bool Value)
{
    if (Value) {
        if (!Connection() || Active())
            return;
        Ready = ReadRegistry();
        if (Ready && enabled)
            OpenPort();
    } else if (port->Active()) {
        port->Close();
    }
    TConNode::SetActive(Value);
}

void TConCom::OpenPort()
{
    if (port->EventChar() == 0) {
        port->SetEvents(TComEvents(evError) | evRx80Full | evRxChar);
        port->OnRxMsg = nullptr;
        port->OnRxChar = [this](QObject*, uint32_t n) {
            QByteArray text;
            if (n > 0 && port->ReadStr(text, int(n)) > 0)
                received(text);
        };
    } else {
        port->SetEvents(TComEvents(evError) | evRx80Full | evRxFlag);
        port->OnRxChar = nullptr;
        port->OnRxMsg = [this](QObject*, const QByteArray& line) { received(line); };
    }
    port->OnError = [this](QObject*, uint32_t mask) {
        if (OnError)
            OnError(this, mask);
    };
    port->Open();
}

void TConCom::received(const QByteArray& S)
{
    QPointer<TConCom> self(this);
    DoRxStr(S);
    if (self && PostMsg)
        post(S);
}

void TConCom::DoRxStr(const QByteArray& S)
{
    if (OnRxStr)
        OnRxStr(this, S);
}

void TConCom::post(const QByteArray& S)
{
    // Longer text than one message can carry goes in several, so nothing is lost.
    constexpr int MaxText = ConMsgMaxLength - StreamTextAt;
    for (qsizetype at = 0; at < S.size(); at += MaxText) {
        TBasicConExchange* ex = Connection();
        if (!ex)
            return;
        const auto n = int(std::min<qsizetype>(MaxText, S.size() - at));
        TConMsg m(uint16_t(StreamTextAt + n));
        m.setTime(GetNow());
        m.setTx(Node());
        m.setRx(NodeConsole);
        m.setMsgType(mtStreamData);
        m.setSeq(SeqSingle);
        m.setNode(Node());
        m.setU16(ConMsgOffset::Payload, uint16_t(n));
        m.setBytes(StreamTextAt, S.constData() + at, size_t(n));
        QPointer<TBasicConExchange> guard(ex);
        ex->Send(this, ex->IsLocal() ? Node() : NodeConsole, false, m.view());
        if (guard)
            guard->LogMsg(m.view());
    }
}

void TConCom::PostStr(const QByteArray& S)
{
    if (!S.isEmpty())
        post(S);
}

void TConCom::SendStr(const QByteArray& S)
{
    if (S.isEmpty())
        return;
    if (port->Active())
        port->WriteStr(S);
    else
        PostStr(S);
}

void TConCom::RemoteStr(const QByteArray& S)
{
    if (port->Active())
        port->WriteStr(S);
    if (OnRxRemoteStr)
        OnRxRemoteStr(this, S);
}

void TConCom::Write(const TConMsgView& Msg)
{
    try {
        if (Msg.MsgType() == mtStreamData) {
            RemoteStr(boundedBytes(Msg, StreamTextAt, Msg.u16(ConMsgOffset::Payload)));
        } else if (Msg.MsgType() == mtGenericData) {
            const QByteArray data = boundedBytes(Msg, GenericDataAt, Msg.u16(ConMsgOffset::Payload));
            if (!data.isEmpty())
                port->WriteBuf(data.constData(), int(data.size()));
        }
    } catch (const EComPort& e) {
        LinkMessage(e.Message());
    }
    TConNode::Write(Msg);
}

void TConCom::EditPortSettings()
{
    const bool was = Active();
    SetActive(false);
    if (port->ShowSetupDialog())
        WriteRegistry();
    SetActive(was);
}
