#pragma once

// TConQelmGroup: the one node object through which the console reaches its devices. It owns the
// three card links (PCI, ISA, and the older ISA driver's) and, while active, the serial devices
// listed under "Comms". Each device talks to an exchange of its own, a TQelmConExchange, which
// hands what the device heard to the group: the group stamps it, learns which device reaches
// that node and passes it to the main exchange. What a master writes to node 255 arrives in the
// group's Write, which sends it to the device that last reached the destination, or to every
// card link when none has. As node 255 the group also answers for the card itself, and it
// merges the hand-controller and LAN status of its links.
//
// "CardDriver" on the "Comms" key set to "Simulated" puts a simulated card behind the PCI link,
// with a head of each kind the card knows on the node its "Comms" value names: a sonar head on
// "SimSonarNode" (default 2), a profiler pair's master and slave on "SimProfilerNode" and
// "SimProfilerSlaveNode" (0 or absent: no head). Main thread only.

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "links/con_com.h"
#include "links/con_qelm_com.h"
#include "links/qelm_bb_user.h"

#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TConQelmGroup;
class TConQelmVxdIsa;
class TConQelmWdm;
class TConQuorNavRuvelHsComms;
class TConQuorNavScopeHS4;
class TSimQelmCard;

// A device's exchange: what the device hears goes to its group, nowhere else.
class TQelmConExchange : public TBasicConExchange
{
    Q_OBJECT
public:
    explicit TQelmConExchange(TConQelmGroup* Group);

    void Send(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg) override;
    void InvalidateNode(TNodes nd) override;   // to the main exchange, when the group may send

private:
    QPointer<TConQelmGroup> group;
};

using TQelmNodeNotifyEvent = std::function<void(TConQelmGroup* Sender)>;
using TQelmConMsgNotifyEvent = std::function<void(TConQelmGroup* Sender, TNodes nd, const TConMsgView& Msg)>;
using TQelmAdcNotifyEvent = std::function<void(TConQelmGroup* Sender, uint32_t Adc)>;

class TConQelmGroup : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(quint8 VuskStatus READ VuskStatus)
    Q_PROPERTY(quint8 LanStatus READ LanStatus)
    Q_PROPERTY(int LanErrorCount READ LanErrorCount)
    Q_PROPERTY(bool CardActive READ CardActive)

public:
    // Where the hand-controller presence of each link is kept.
    enum TVuskIndex { viNone, viVxd, viPci, viIsa, viCom, VuskIndexCount };
    static constexpr uint16_t SettingsBlock = 768;   // the programming block that holds the card's settings

    explicit TConQelmGroup(QObject* owner = nullptr);
    ~TConQelmGroup() override;

    // Hands the group's settings store, key, clock and timer list on to its card links; the
    // owner calls it once it has set them.
    void Loaded();

    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void Write(const TConMsgView& Msg) override;   // the route to a device

    // A device link hands over what it received (its exchange's Send).
    void ForwardReceived(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg);

    // --- the serial instruments -------------------------------------------------------------
    int IndexOfComDevice(TNodes nd) const;   // -1 when none
    bool ComDeviceActive(TNodes nd) const;
    void ShowComDiag(TNodes nd);
    // Lines from the instrument on nd that its generic node on the main exchange dropped for a
    // wrong checksum; its line monitor shows them.
    int BadChecksumsOn(TNodes nd) const;
    void ShowGPSDiag() { ShowComDiag(NodeGps); }
    void ShowCompassDiag() { ShowComDiag(NodeCompass); }
    void ShowAuxDeviceDiag() { ShowComDiag(NodeAux); }
    void ShowBarometerDiag() { ShowComDiag(NodeBarometer); }
    bool GPSActive() const { return ComDeviceActive(NodeGps); }
    bool CompassActive() const { return ComDeviceActive(NodeCompass); }
    bool AuxDeviceActive() const { return ComDeviceActive(NodeAux); }
    bool BarometerActive() const { return ComDeviceActive(NodeBarometer); }

    // --- state for the status displays -----------------------------------------------------
    bool CardActive() const;           // one of the three card links is active
    uint8_t VuskStatus() const { return vuskStatus; }   // 0 no report, 1 absent, 2 present
    uint8_t LanStatus() const { return lanStatus; }
    int LanErrorCount() const { return lanErrorCount; }

    // --- what it owns -----------------------------------------------------------------------
    TConQelmWdm* PciLink() const { return pci; }
    TConQelmWdm* IsaLink() const { return isa; }
    TConQelmVxdIsa* VxdLink() const { return vxd; }
    const QList<TConQelmCom*>& CardComLinks() const { return qelmComs; }
    const QList<TConCom*>& ComDevices() const { return coms; }
    const QList<TConQuorNavScopeHS4*>& Scopes() const { return scopes; }
    const QList<TConQuorNavRuvelHsComms*>& HubLinks() const { return hubs; }
    TSimQelmCard* SimCard() const { return simCard.get(); }   // when "CardDriver" selects it
    // Whether that card keeps what its heads heard and what was written to it, for tests to
    // read (TSimQelmCard::SetHistory); set before activation. The console's keeps none: kept,
    // it would grow with every data request for as long as the console runs.
    bool SimCardHistory = false;
    TConNode* Route(TNodes nd) const { return route[nd].data(); }

    TComQelmErrorEvent OnComError;
    TQelmNodeNotifyEvent OnVuskStatus;
    TQelmNodeNotifyEvent OnNetStatus;
    TQelmConMsgNotifyEvent OnSendConMsg;
    TQelmAdcNotifyEvent OnAdc;

private:
    TQelmConExchange* newExchange();
    template <class Device>
    Device* adopt(Device* d, const QString& key);   // settings, exchange, clock, timers
    void SelectCardDriver();
    void LoadQelmBBUser();
    void LoadCommsDevices();
    void FreeCommsDevices();
    void SetDevicesActive(bool Value);
    // In activation order: the card links (ours, then those over serial ports), then the
    // devices reached only through the route table; the serial ones are made from "Comms".
    QList<TConNode*> cardLinks() const;
    QList<TConNode*> routedDevices() const;
    QList<TConNode*> serialDevices() const;

    void HandleOwnCommand(const TConMsgView& Msg);
    void sendOwn(TConMsg& Msg);
    void PostAlive();
    void PostVersion();
    void PostFpgaVersion();
    void PostBBUser();
    void PostPrgAck(uint8_t Kind, uint16_t Value);

    // What an instrument sent (or a console wrote to it) goes to its node as generic data.
    void ComDeviceData(TConCom* L, const QByteArray& T);
    void SetVuskStatus(uint8_t State, TVuskIndex Index);
    void SetLanStatus(uint8_t S);

    TConQelmWdm* pci = nullptr;
    TConQelmWdm* isa = nullptr;
    TConQelmVxdIsa* vxd = nullptr;
    QList<TConQelmCom*> qelmComs;
    QList<TConCom*> coms;
    QList<TConQuorNavScopeHS4*> scopes;
    QList<TConQuorNavRuvelHsComms*> hubs;
    QList<TQelmConExchange*> deviceExchanges;   // of the serial devices
    std::unique_ptr<TSimQelmCard> simCard;
    std::vector<int> simNodes;   // the card's head nodes, in the order of its head kinds

    std::array<QPointer<TConNode>, 256> route;
    std::array<bool, VuskIndexCount> vuskPresent{};
    uint8_t vuskStatus = 0;
    uint8_t lanStatus = 0;
    int lanErrorCount = 0;

    std::array<uint8_t, 250> bbUser{};   // the card's board-user block
    TConMsg aliveMsg, versionMsg, fpgaVersionMsg, bbUserMsg;
};
