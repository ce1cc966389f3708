#include "links/con_client_sockets.h"

#include "core/con_exchange.h"
#include "core/logger_link.h"
#include "core/prop_info_list.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "links/con_ghost_client_socket.h"
#include "links/node_sharing.h"

#include <algorithm>

namespace {

uint8_t byteAt(const QByteArray& p, int i)
{
    return i < p.size() ? uint8_t(p[i]) : 0;
}

TConMsgView viewOf(const QByteArray& packet)
{
    return TConMsgView(reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size()));
}

// What a client may not write from outside: names of settings keys and values, and the place
// of a registered object in its list.
bool refusedFromWire(const QString& Name)
{
    static const char* const names[] = {"Key", "Name", "Tag", "Node", "Priority", "objectName"};
    return std::any_of(std::begin(names), std::end(names),
                       [&Name](const char* n) { return Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
}

} // namespace

TConBasicClientSocket::TConBasicClientSocket(QObject* Owner, TConSocketProcessor* Processor, TConExchange* Exchange,
                                             const QByteArray& AttachPacket)
    : TConNode(Owner), processor(Processor), key(AttachPacket.mid(ControlOffset::Key, ControlKeySize))
{
    key.resize(ControlKeySize, 0);
    SetNode(byteAt(AttachPacket, ControlOffset::Node));
    Priority = byteAt(AttachPacket, ControlOffset::Value);
    // Kept as sent; only the attach's refusal test and choice of object read them checked.
    ConClass = TAppClasses(byteAt(AttachPacket, ControlOffset::Class));
    RemoteConnectType = byteAt(AttachPacket, ControlOffset::Kind);
    SetConnection(Exchange);
    if (Exchange) {
        TimerList = Exchange->TimerList;
        TimeNow = Exchange->TimeNow;
    }
    if (processor) {
        processor->OnMessage = [this](TSocketPacketProcessor*, const QByteArray& p) { ProcessMessage(viewOf(p)); };
        processor->OnConCommand = [this](TSocketPacketProcessor* s, const QByteArray& p) { CommandReceived(s, p); };
        processor->OnDestroy = [this](TSocketPacketProcessor* s, QTcpSocket* socket) { SocketClosed(s, socket); };
    }
}

TConBasicClientSocket::~TConBasicClientSocket()
{
    if (processor) {
        processor->OnMessage = nullptr;
        processor->OnConCommand = nullptr;
        processor->OnDestroy = nullptr;
    }
    SetActive(false);
}

void TConBasicClientSocket::SetActive(bool Value)
{
    Ready = processor != nullptr;
    TConNode::SetActive(Value);
}

void TConBasicClientSocket::ConNodeListChanged(TNodes nd)
{
    if (processor) {
        QByteArray p = TConSocketProcessor::MakeControl(Node(), MasterState);
        p[ControlOffset::Value] = char(CanSend() ? 1 : 0);
        processor->SendControl(p);
    }
    TConNode::ConNodeListChanged(nd);
}

void TConBasicClientSocket::Write(const TConMsgView& Msg)
{
    if (Active())
        SendToClient(Msg);
    TConNode::Write(Msg);
}

bool TConBasicClientSocket::SendToClient(const TConMsgView& Msg)
{
    if (!processor || !Msg.valid())
        return false;
    return processor->SendMessage(QByteArray::fromRawData(reinterpret_cast<const char*>(Msg.data()), Msg.Length()));
}

void TConBasicClientSocket::ProcessMessage(const TConMsgView& Msg)
{
    if (TBasicConExchange* ex = Connection(); ex && CanSend())
        ex->Send(this, Msg.Tx(), false, Msg);
}

void TConBasicClientSocket::SocketClosed(TSocketPacketProcessor* Sender, QTcpSocket*)
{
    DebugOut(QStringLiteral("BasicServerClient: Disconnected from%1").arg(Sender->PeerText()));
    processor = nullptr;
    SetActive(false);
    deleteLater();
}

void TConBasicClientSocket::SendAttachAck()
{
    TBasicConExchange* ex = Connection();
    QByteArray p = TConSocketProcessor::MakeControl(Node(), AttachAck);
    p[ControlOffset::Value] = char(ex ? ex->NodeClass(Node()) : 0);
    if (processor)
        processor->SendControl(p);
}

TConNode* TConBasicClientSocket::Target() const
{
    TBasicConExchange* ex = Connection();
    const TConNodeList* list = ex ? ex->GetNodeList(Node()) : nullptr;
    if (!list)
        return nullptr;
    for (int i = list->Count() - 1; i >= 0; --i)
        if (TConNode* n = list->Items(i); n && !n->IsClientSocket())
            return n;
    return nullptr;
}

void TConBasicClientSocket::CommandReceived(TSocketPacketProcessor* Sender, const QByteArray& Packet)
{
    if (!ControlHolds(Sender, Packet, ControlMinSize))
        return;
    const uint8_t cmd = byteAt(Packet, ControlOffset::Command);
    const QString text = TConSocketProcessor::ControlText(Packet);
    switch (cmd) {
    case QueryNode: {
        const TNodes nd = byteAt(Packet, ControlOffset::Node);
        TBasicConExchange* ex = Connection();
        QByteArray p = TConSocketProcessor::MakeControl(nd, QueryNode);
        p[ControlOffset::Value] = char(ex ? ex->MasterClass(nd) : 0);
        if (processor)
            processor->SendControl(p);
        return;
    }
    case SetPriority:
        if (!ControlHolds(Sender, Packet, ControlValueSize))
            return;
        if (TBasicConExchange* ex = Connection())
            ex->SetNodePriority(this, byteAt(Packet, ControlOffset::Value));
        return;
    case Detach:
        DebugOut("TConBasicClientSocket: Detached from Node %d", Node());
        if (processor)
            processor->RequestClose();
        return;
    case GetPropertyNames:
        answerPropertyNames();
        return;
    case GetPropertyInfo:
        answerPropertyInfo(text);
        return;
    case SetProperty:
        setProperty(text);
        return;
    case PropertyNames:
    case PropertyInfo:
        if (TConNode* t = Target()) {
            const TConNodeStringEvent ev = cmd == PropertyNames ? t->OnRemotePropertyNames : t->OnRemotePropertyInfo;
            if (ev)
                ev(t, t->Node(), text);
        }
        return;
    default:
        DebugOut("Bad/Unexpected Command %d", cmd);
        return;
    }
}

void TConBasicClientSocket::answerPropertyNames()
{
    TConNode* t = Target();
    if (!t || !processor)
        return;
    TTypeKinds kinds = tkProperties;
    kinds.reset(tkUnknown);
    const TPropInfoList list(t, kinds);
    QStringList names{QString::fromLatin1(t->metaObject()->className())};
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetName(i);
    processor->SendControlText(t->Node(), PropertyNames, names.join(u','));
}

// A name the target does not publish gets an empty value of unknown kind, so the asker is
// never left waiting.
void TConBasicClientSocket::answerPropertyInfo(const QString& Name)
{
    TConNode* t = Target();
    if (!t || !processor)
        return;
    const QMetaObject* mo = t->metaObject();
    const int idx = IndexOfPropertyName(mo, Name);
    QString kind = TypeKindName(tkUnknown);
    QString value;
    if (idx >= 0) {
        const QMetaProperty p = mo->property(idx);
        const TTypeKind k = PropKind(p);
        kind = TypeKindName(k);
        if (k == tkClass)
            if (const QObject* held = p.read(t).value<QObject*>())
                kind += u',' + QLatin1String(held->metaObject()->className());
        value = t->GetRemoteProperty(Name);
    }
    processor->SendControlText(t->Node(), PropertyInfo, QStringList{Name, value, kind}.join(u','));
}

void TConBasicClientSocket::setProperty(const QString& Text)
{
    TConNode* t = Target();
    if (!t)
        return;
    const QStringList items = SplitCommaText(Text);
    if (items.size() < 2) {
        DebugOut(QStringLiteral("SetProperty needs a name and a value: %1").arg(Text));
        return;
    }
    if (refusedFromWire(items[0])) {
        DebugOut(QStringLiteral("SetProperty refused for %1").arg(items[0]));
        return;
    }
    if (!t->SetRemoteProperty(items[0], items[1]))
        DebugOut(QStringLiteral("SetProperty %1 to %2 changed nothing").arg(items[0], items[1]));
}

void TConHeadClientSocket::ProcessMessage(const TConMsgView& Msg)
{
    TBasicConExchange* ex = Connection();
    if (!ex)
        return;
    if (!CanSend()) {
        // A message addressed to no node may still reach the node's own master.
        if (Msg.Tx() == 0 && Msg.Rx() == 0)
            ex->Send(this, Node(), true, Msg);
        return;
    }
    QPointer<TConHeadClientSocket> self(this);
    if (Msg.Tx() != 0)
        ex->Send(this, Msg.Tx(), false, Msg);
    if (self && Msg.Rx() != 0)
        ex->Send(this, Msg.Rx(), false, Msg);
}

void TConQuorNavClientSocket::Write(const TConMsgView& Msg)
{
    if (Msg.MsgType() == mtQuorNavRuvelHsData) {
        TConNode::Write(Msg);
        return;
    }
    TConHeadClientSocket::Write(Msg);
}

void TConStreamClientSocket::ProcessMessage(const TConMsgView& Msg)
{
    if (TBasicConExchange* ex = Connection(); ex && Active())
        ex->Send(this, Msg.Tx(), false, Msg);
}

void TConQelmClientSocket::ProcessMessage(const TConMsgView& Msg)
{
    if (TBasicConExchange* ex = Connection(); ex && Active())
        ex->Send(this, Msg.Tx(), true, Msg);
}

void TConLogClientSocket::ProcessMessage(const TConMsgView& Msg)
{
    TBasicConExchange* ex = Connection();
    if (!ex || !Active() || !ex->Logger() || !ex->Logger()->IsLogging())
        return;
    ex->LogMsg(Msg);
}

void TConLogClientSocket::Write(const TConMsgView& Msg)
{
    const QByteArray key = AttachKey();
    bool match = Msg.has(ConMsgOffset::Payload, ControlKeySize);
    for (int i = 0; match && i < ControlKeySize; ++i)
        match = Msg.u8(size_t(ConMsgOffset::Payload + i)) == uint8_t(key[i]);
    if (match && Active())
        SendToClient(Msg);
    TConNode::Write(Msg);
}

namespace {

template <class Rec>
void emptyRecord(Rec& r, uint8_t msgType, TNodes node)
{
    r.Clear();
    LE::put16(r.data(), uint16_t(Rec::Size));
    r.bytes[ConMsgOffset::Tx] = node;
    r.bytes[ConMsgOffset::Rx] = node;
    r.bytes[ConMsgOffset::MsgType] = msgType;
    r.bytes[ConMsgOffset::Seq] = SeqSingle;
    r.bytes[ConMsgOffset::Node] = node;
}

QByteArray withPriorityZero(QByteArray attach)
{
    if (attach.size() > ControlOffset::Value)
        attach[ControlOffset::Value] = 0;
    return attach;
}

} // namespace

void TConLogClientSocket::GetParamsRec(TNodeParamsRec& Rec)
{
    emptyRecord(Rec, mtBBUserData, Node());
}

void TConLogClientSocket::GetVersionRec(TNodeVersionRec& Rec)
{
    emptyRecord(Rec, mtVersionData, Node());
}

TServerGhostClient::TServerGhostClient(QObject* Owner, TConSocketProcessor* Processor, TConExchange* Exchange,
                                       const QByteArray& AttachPacket)
    : TConBasicClientSocket(Owner, Processor, Exchange, withPriorityZero(AttachPacket))
{
}

void TServerGhostClient::ProcessMessage(const TConMsgView&) {}

TConBasicClientSocket* MakeClientSocket(TRemoteConnectTypes Kind, QObject* Owner, TConSocketProcessor* Processor,
                                        TConExchange* Exchange, const QByteArray& AttachPacket)
{
    switch (Kind) {
    case rctHead:
        return new TConHeadClientSocket(Owner, Processor, Exchange, AttachPacket);
    case rctSonarGhost:
        return new TConSonarGhostClientSocket(Owner, Processor, Exchange, AttachPacket);
    case rctSidescanGhost:
        return new TConSidescanGhostClientSocket(Owner, Processor, Exchange, AttachPacket);
    case rctStream:
        return new TConStreamClientSocket(Owner, Processor, Exchange, AttachPacket);
    case rctLog:
        return new TConLogClientSocket(Owner, Processor, Exchange, AttachPacket);
    case rctQelm:
        return new TConQelmClientSocket(Owner, Processor, Exchange, AttachPacket);
    case rctQuorNav:
        return new TConQuorNavClientSocket(Owner, Processor, Exchange, AttachPacket);
    default:
        return new TConBasicClientSocket(Owner, Processor, Exchange, AttachPacket);
    }
}
