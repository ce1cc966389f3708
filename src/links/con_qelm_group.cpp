#include "links/con_qelm_group.h"

#include "core/registry_ctrl.h"
#include "links/con_qelm_vxd_isa.h"
#include "links/con_qelm_wdm.h"
#include "links/con_quor_nav_ruvel_hs_comms.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "links/generic_data_msg.h"
#include "links/links_log.h"
#include "sensors/con_generic.h"
#include "sim/sim_qelm_card.h"

#include <algorithm>
#include <optional>

namespace {

const QString GroupCommsKey = QStringLiteral("Comms");
constexpr int GroupAliveFlagsAt = ConMsgHeaderSize + 7;
constexpr int BBUserCfgFlag = 128;

// "ComDevice" values of the "Comms" keys.
enum TComDevice : uint8_t {
    cdNone, cdQelmCom, cdGps, cdCompass, cdPipeTracker, cdAuxDevice, cdVideoRay, cdScope, cdHub,
    cdBarometer, cdCompass2
};

// The node of each serial instrument and the generic type its data carries.
struct TInstrument
{
    TNodes node;
    uint16_t genericType;
};

std::optional<TInstrument> instrumentOf(uint8_t device)
{
    switch (device) {
    case cdGps: return TInstrument{NodeGps, 5};
    case cdCompass: return TInstrument{NodeCompass, 6};
    case cdPipeTracker: return TInstrument{NodePipeTracker, 7};
    case cdAuxDevice: return TInstrument{NodeAux, 8};
    case cdVideoRay: return TInstrument{241, 9};
    case cdBarometer: return TInstrument{NodeBarometer, 10};
    case cdCompass2: return TInstrument{NodeCompass, 6};
    default: return std::nullopt;
    }
}

uint16_t genericTypeOf(TNodes nd)
{
    for (uint8_t d = cdGps; d <= cdCompass2; ++d)
        if (const auto i = instrumentOf(d); i && i->node == nd)
            return i->genericType;
    return 0;
}

} // namespace

// --- TQelmConExchange ------------------------------------------------------------------------

TQelmConExchange::TQelmConExchange(TConQelmGroup* Group) : TBasicConExchange(Group), group(Group) {}

void TQelmConExchange::Send(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg)
{
    if (group)
        group->ForwardReceived(Sender, nd, FirstOnly, Msg);
}

void TQelmConExchange::InvalidateNode(TNodes nd)
{
    if (group && group->CanSend())
        if (TBasicConExchange* main = group->Connection())
            main->InvalidateNode(nd);
}

// --- TConQelmGroup: creation and wiring ------------------------------------------------------

TConQelmGroup::TConQelmGroup(QObject* owner) : TConNode(owner)
{
    SetNode(NodeConsole);
    Priority = 128;
    ConClass = atQelm;

    pci = new TConQelmWdm(true, this);
    isa = new TConQelmWdm(false, this);
    vxd = new TConQelmVxdIsa(this);
    for (TConNode* link : cardLinks())
        link->SetConnection(newExchange());

    bbUser[54] = 1;
    auto own = [this](TConMsg& m, uint16_t len, uint8_t type) {
        m = TConMsg(len);
        InitMsgHeader(m, len);
        SetMsgType(m, type);
    };
    own(aliveMsg, 23, mtAlive);
    own(versionMsg, 26, mtVersionData);
    versionMsg.setU8(25, 255);
    own(fpgaVersionMsg, 29, mtFpgaVersion);
    own(bbUserMsg, 265, mtBBUserData);
    bbUserMsg.setBytes(ConMsgOffset::Payload, bbUser.data(), bbUser.size());
}

TConQelmGroup::~TConQelmGroup()
{
    SetActive(false);
    // The links before the simulated card they may be open on.
    delete pci;
    delete isa;
    delete vxd;
    pci = isa = nullptr;
    vxd = nullptr;
    FreeCommsDevices();
}

TQelmConExchange* TConQelmGroup::newExchange()
{
    return new TQelmConExchange(this);
}

void TConQelmGroup::Loaded()
{
    for (TConNode* link : cardLinks()) {
        link->RegCtrl = RegCtrl;
        link->Key = Key;
        link->TimeNow = TimeNow;
        link->TimerList = TimerList;
    }
    for (TConQelmWdm* link : {pci, isa}) {
        const TVuskIndex index = link == pci ? viPci : viIsa;
        link->OnVuskStatus = [this, index](TConQelmWdm* l) { SetVuskStatus(l->VuskState(), index); };
        link->OnLanStatus = [this](TConQelmWdm* l) { SetLanStatus(l->LanStatus()); };
        link->OnAux1Activity = [this](TConQelmWdm*, TNodes nd) { NodeActivity(this, nd); };
        link->OnAux2Activity = [this](TConQelmWdm*, TNodes nd) { NodeActivity(this, nd); };
    }
    vxd->OnVuskStatus = [this](TConQelmVxdIsa* l) { SetVuskStatus(l->VuskState(), viVxd); };
    vxd->OnLanStatus = [this](TConQelmVxdIsa* l) { SetLanStatus(l->LanStatus()); };
}

template <class Device>
Device* TConQelmGroup::adopt(Device* d, const QString& key)
{
    TQelmConExchange* ex = newExchange();
    deviceExchanges.append(ex);
    d->RegCtrl = RegCtrl;
    d->Key = key;
    d->SetConnection(ex);
    d->TimeNow = TimeNow;
    d->TimerList = TimerList;
    return d;
}

// --- activation ------------------------------------------------------------------------------

void TConQelmGroup::SetActive(bool Value)
{
    if (Value && !Active()) {
        vuskPresent.fill(false);
        lanErrorCount = 0;
        SelectCardDriver();
        LoadQelmBBUser();
        LoadCommsDevices();
        SetDevicesActive(true);
        Ready = true;
        TConNode::SetActive(true);
        if (!Active()) {   // no main exchange: nothing could reach the devices
            SetDevicesActive(false);
            FreeCommsDevices();
        }
    } else if (!Value && Active()) {
        SetDevicesActive(false);
        FreeCommsDevices();
        TConNode::SetActive(false);
    }
}

void TConQelmGroup::SelectCardDriver()
{
    const bool simulated = RegCtrl && RegCtrl->ReadString(GroupCommsKey, QStringLiteral("CardDriver"), QString()) ==
                                          QLatin1String("Simulated");
    std::vector<int> nodes;
    if (simulated)
        for (const TSimQelmCard::HeadKind& k : TSimQelmCard::HeadKinds())
            nodes.push_back(std::clamp(RegCtrl->ReadInteger(GroupCommsKey, QLatin1String(k.NodeValue), k.DefaultNode), 0, 255));
    if (simulated != (simCard != nullptr) || nodes != simNodes) {
        pci->SetDriverBackend(nullptr);
        isa->SetDriverBackend(nullptr);
        simCard.reset();
        simNodes = nodes;
        if (simulated) {
            simCard = std::make_unique<TSimQelmCard>(TNodes(0));
            simCard->SetHistory(SimCardHistory);
            // A node named twice keeps the first head put on it.
            for (size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i] != 0)
                    simCard->AddHead(TSimQelmCard::HeadKinds()[i].Make(TNodes(nodes[i])));
        }
    }
    pci->SetDriverBackend(simCard.get());
    isa->SetDriverBackend(simCard.get());
}

void TConQelmGroup::LoadQelmBBUser()
{
    if (!RegCtrl)
        return;
    if (!ReadQelmBBUser(*RegCtrl, Key, bbUser.data())) {
        std::copy(QelmBBUserDefault.begin(), QelmBBUserDefault.end(), bbUser.begin());
        RegCtrl->WriteBinary(Key, QStringLiteral("QelmBBUser"), QelmBBUserDefault.data(), QelmBBUserSize);
    }
    bbUserMsg.setBytes(ConMsgOffset::Payload, bbUser.data(), bbUser.size());
}

void TConQelmGroup::LoadCommsDevices()
{
    FreeCommsDevices();
    if (!RegCtrl)
        return;
    QStringList names;
    RegCtrl->GetKeyNames(GroupCommsKey, names);
    for (const QString& name : names) {
        const QString key = GroupCommsKey + QLatin1Char('\\') + name;
        const uint8_t device = RegCtrl->ReadByte(key, QStringLiteral("ComDevice"), cdNone);
        if (!RegCtrl->ReadBool(key, QStringLiteral("Enabled"), false))
            continue;
        switch (device) {
        case cdQelmCom: {
            auto* com = adopt(new TConQelmCom(this), key);
            com->OnComError = [this](TConQelmCom* l, TV4SerError err) {
                if (OnComError)
                    OnComError(l, err);
            };
            com->OnVuskStatus = [this](TConQelmCom* l) { SetVuskStatus(l->VuskState(), viCom); };
            com->OnLanStatus = [this](TConQelmCom* l) { SetLanStatus(l->LanStatus()); };
            com->OnComActivity = [this](TConQelmCom*, TNodes nd) { NodeActivity(this, nd); };
            qelmComs.append(com);
            break;
        }
        case cdGps:
        case cdCompass:
        case cdPipeTracker:
        case cdAuxDevice:
        case cdVideoRay:
        case cdBarometer:
        case cdCompass2: {
            auto* com = adopt(new TConCom(this), key);
            com->SetNode(instrumentOf(device)->node);
            com->PostMsg = false;
            com->OnRxStr = [this, com](QObject*, const QByteArray& text) { ComDeviceData(com, text); };
            com->OnRxRemoteStr = [this, com](QObject*, const QByteArray& text) { ComDeviceData(com, text); };
            com->ComPort()->MonitorStatus = [this, com] {
                return QStringLiteral("Lines dropped for a wrong checksum: %1").arg(BadChecksumsOn(com->Node()));
            };
            coms.append(com);
            break;
        }
        case cdScope:
            scopes.append(adopt(new TConQuorNavScopeHS4(this), key));
            break;
        case cdHub:
            hubs.append(adopt(new TConQuorNavRuvelHsComms(this), key));
            break;
        default:
            break;
        }
    }
}

void TConQelmGroup::FreeCommsDevices()
{
    // A device or its exchange may be up the stack (a handler of its own event got here).
    auto release = [](QObject* o) {
        if (o)
            o->deleteLater();
    };
    for (TConNode* d : serialDevices()) {
        d->SetActive(false);
        d->SetConnection(nullptr);
        release(d);
    }
    for (TQelmConExchange* ex : std::as_const(deviceExchanges))
        release(ex);
    qelmComs.clear();
    coms.clear();
    scopes.clear();
    hubs.clear();
    deviceExchanges.clear();
}

QList<TConNode*> TConQelmGroup::cardLinks() const
{
    QList<TConNode*> all;
    for (TConNode* link : std::initializer_list<TConNode*>{pci, isa, vxd})
        if (link)
            all.append(link);
    for (TConQelmCom* d : qelmComs)
        all.append(d);
    return all;
}

QList<TConNode*> TConQelmGroup::routedDevices() const
{
    QList<TConNode*> all;
    for (TConCom* d : coms)
        all.append(d);
    for (TConQuorNavScopeHS4* d : scopes)
        all.append(d);
    for (TConQuorNavRuvelHsComms* d : hubs)
        all.append(d);
    return all;
}

QList<TConNode*> TConQelmGroup::serialDevices() const
{
    QList<TConNode*> all = routedDevices();
    for (TConQelmCom* d : qelmComs)
        all.append(d);
    return all;
}

void TConQelmGroup::SetDevicesActive(bool Value)
{
    route.fill(nullptr);
    for (TConNode* d : cardLinks())
        d->SetActive(Value);
    for (TConNode* d : routedDevices()) {
        d->SetActive(Value);
        // Reached through the route table only, so they enter it as they start, whether or
        // not their device opened.
        if (Value)
            route[d->Node()] = d;
    }
}

bool TConQelmGroup::CardActive() const
{
    return (pci && pci->Active()) || (isa && isa->Active()) || (vxd && vxd->Active());
}

// --- what the devices hear -------------------------------------------------------------------

void TConQelmGroup::ForwardReceived(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg)
{
    if (!CanSend() || !Msg.valid())
        return;
    std::optional<TConMsg> stamped;   // only a message without a time is copied
    TConMsgView m = Msg;
    if (Msg.Time() == 0.0) {
        stamped = TConMsg::copyOf(Msg);
        stamped->setTime(GetNow());
        m = stamped->view();
    }
    if (Sender && !Sender->NoRoute && route[nd].data() != Sender)
        route[nd] = Sender;
    if (nd == NodeQelm && m.MsgType() == mtTimeout &&
        std::any_of(vuskPresent.begin(), vuskPresent.end(), [](bool p) { return p; }))
        return;   // the hand controller answers through another link
    QPointer<TConQelmGroup> self(this);
    if (TBasicConExchange* main = Connection()) {
        main->Send(Sender, nd, FirstOnly, m);
        if (!self)
            return;
        SendToPeerSockets(m);
        if (!self)
            return;
        SendToPassivePeers(m);
        if (!self)
            return;
    }
    if (OnSendConMsg)
        OnSendConMsg(this, nd, m);
}

// --- what the console writes -----------------------------------------------------------------

void TConQelmGroup::Write(const TConMsgView& Msg)
{
    QPointer<TConQelmGroup> self(this);
    TConNode::Write(Msg);
    if (!self || !CanSend() || !Msg.valid())
        return;
    const TNodes rx = Msg.Rx();
    if (rx == NodeConsole || rx == NodeAll) {
        if (CardActive())
            HandleOwnCommand(Msg);
        if (rx == NodeConsole || !self)
            return;
    }
    if (TConNode* to = route[rx].data()) {
        to->Write(Msg);
        return;
    }
    // Nobody has heard from the node yet: every card link tries (an inactive one drops it).
    QList<QPointer<TConNode>> links;
    for (TConNode* l : cardLinks())
        links.append(l);
    for (const QPointer<TConNode>& l : std::as_const(links))
        if (l)
            l->Write(Msg);
}

void TConQelmGroup::HandleOwnCommand(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtReBoot:
        aliveMsg.setU8(GroupAliveFlagsAt, 0);
        PostAlive();
        break;
    case mtEraseSector:
    case mtProgBlock: {
        if (Msg.Length() < 17)
            break;   // no sector or block number to acknowledge
        const uint16_t number = Msg.u16(15);
        const bool erase = Msg.MsgType() == mtEraseSector;
        PostPrgAck(erase ? 1 : 2, number);
        if (erase || number != SettingsBlock)
            break;
        if (!Msg.has(17, 128)) {
            qCDebug(lcLinks, "Card settings block of %d bytes ignored", Msg.Length());
            break;
        }
        Msg.copyOut(17, bbUser.data(), 128);
        bbUserMsg.setBytes(ConMsgOffset::Payload, bbUser.data(), bbUser.size());
        if (RegCtrl)
            RegCtrl->WriteBinary(Key, QStringLiteral("QelmBBUser"), bbUser.data(), QelmBBUserSize);
        if (Active()) {
            // The devices start again on the new settings, the serial ones made afresh.
            SetDevicesActive(false);
            LoadCommsDevices();
            SetDevicesActive(true);
        }
        break;
    }
    case mtSendVersion:
        PostVersion();
        break;
    case mtSendBBUser:
        PostBBUser();
        break;
    default:
        break;
    }
}

void TConQelmGroup::sendOwn(TConMsg& Msg)
{
    if (!CanSend())
        return;
    Msg.setTime(GetNow());
    if (TBasicConExchange* main = Connection())
        main->Send(this, NodeConsole, false, Msg);
}

void TConQelmGroup::PostAlive()
{
    sendOwn(aliveMsg);
}

void TConQelmGroup::PostVersion()
{
    const bool pciOn = pci->Active();
    if (pciOn)
        versionMsg.setU8(ConMsgOffset::Payload, uint8_t(pci->DriverVersion()));
    QPointer<TConQelmGroup> self(this);
    sendOwn(versionMsg);
    if (self && pciOn)
        PostFpgaVersion();
}

void TConQelmGroup::PostFpgaVersion()
{
    const uint8_t zero[9] = {};
    fpgaVersionMsg.setBytes(ConMsgOffset::Payload, zero, sizeof zero);
    fpgaVersionMsg.setU8(ConMsgOffset::Payload + 9, uint8_t(pci->FpgaVersion()));
    sendOwn(fpgaVersionMsg);
}

void TConQelmGroup::PostBBUser()
{
    QPointer<TConQelmGroup> self(this);
    sendOwn(bbUserMsg);
    if (self)
        aliveMsg.setU8(GroupAliveFlagsAt, BBUserCfgFlag);
}

void TConQelmGroup::PostPrgAck(uint8_t Kind, uint16_t Value)
{
    TConMsg ack(18);
    InitMsgHeader(ack, 18);
    SetMsgType(ack, mtPrgAck);
    ack.setU8(15, Kind);
    ack.setU16(16, Value);
    sendOwn(ack);
}

void TConQelmGroup::TimerTick(QObject* Sender)
{
    TConNode::TimerTick(Sender);
    QPointer<TConQelmGroup> self(this);
    if (CardActive())
        PostAlive();
    if (!self)
        return;
    uint32_t adc = 0;
    TConQelmWdm* from = pci->Active() ? pci : isa->Active() ? isa : nullptr;
    if (from && from->ReadAdc(adc) && OnAdc)
        OnAdc(this, adc);
}

// --- merged status ---------------------------------------------------------------------------

void TConQelmGroup::SetVuskStatus(uint8_t State, TVuskIndex Index)
{
    vuskPresent[Index] = State == 2;
    if (State != 2) {
        for (int i = 0; i < VuskIndexCount; ++i)
            if (i != Index && vuskPresent[size_t(i)])
                return;   // another link still has the hand controller
    }
    vuskStatus = State;
    if (OnVuskStatus)
        OnVuskStatus(this);
}

void TConQelmGroup::SetLanStatus(uint8_t S)
{
    lanStatus = S;
    aliveMsg.setU8(GroupAliveFlagsAt, 0);
    if (S == LanRecon)
        ++lanErrorCount;
    if (OnNetStatus)
        OnNetStatus(this);
}

// --- serial instruments ----------------------------------------------------------------------

void TConQelmGroup::ComDeviceData(TConCom* L, const QByteArray& T)
{
    const TNodes n = L->Node();
    TBasicConExchange* main = Connection();
    // Only a node somebody listens to: the data module's generic nodes never become master,
    // but they are on the list.
    if (!main || !CanSend() || !main->GetMaster(n))
        return;
    const TConMsg m = MakeGenericDataMsg(n, genericTypeOf(n), T);
    main->Send(this, n, false, m);
}

int TConQelmGroup::BadChecksumsOn(TNodes nd) const
{
    int n = 0;
    const TBasicConExchange* main = Connection();
    if (const TConNodeList* list = main ? main->GetNodeList(nd) : nullptr)
        for (int i = 0; i < list->Count(); ++i)
            if (const auto* generic = qobject_cast<const TConGeneric*>(list->Items(i)))
                n += generic->BadChecksums();
    return n;
}

int TConQelmGroup::IndexOfComDevice(TNodes nd) const
{
    for (qsizetype i = 0; i < coms.size(); ++i)
        if (coms[i]->Node() == nd)
            return int(i);
    return -1;
}

bool TConQelmGroup::ComDeviceActive(TNodes nd) const
{
    const int i = IndexOfComDevice(nd);
    return i >= 0 && coms[i]->Active();
}

void TConQelmGroup::ShowComDiag(TNodes nd)
{
    if (ComDeviceActive(nd))
        ShowComDiagnostic(coms[IndexOfComDevice(nd)]->ComPort());
}
