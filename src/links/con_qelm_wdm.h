#pragma once

// TConQelmWdm: the link to an interface card in the computer, one per bus (PCI or ISA), through
// the card driver layer. Opening starts the card with a record that hands the driver one
// semaphore per event; TDrvThread only waits on them and posts the events' indexes to the link's
// hidden window (those signalled together at once), where the main thread reads the data and
// delivers node messages to the link's exchange (a card group's). In the other direction it
// writes each message to the channel on which its node was last heard: the LAN, Aux 1, Aux 2 or
// the hand-controller port.

#include "core/con_exchange.h"   // the node's inline Connection() needs the whole type
#include "core/con_node.h"
#include "core/device_defs.h"
#include "links/crc_x25.h"
#include "links/qelm_bb_user.h"
#include "platform/qelm_driver.h"

#include <QThread>

#include <array>
#include <atomic>
#include <memory>

class TConQelmWdm;

using TQelmV4PciDataNotifyEvent = std::function<void(TConQelmWdm* Sender, const TConMsgView& ConMsg)>;
using TQelmV4PciStatusNotifyEvent = std::function<void(TConQelmWdm* Sender)>;
using TQelmV4PciActivityNotifyEvent = std::function<void(TConQelmWdm* Sender, TNodes nd)>;

// Waits on the stop event and the twelve event semaphores and posts each event's index: those
// signalled together in one post, in the order taken.
class TDrvThread : public QThread
{
public:
    TDrvThread(TNodeHandle Window, std::array<TSemaphore*, 12> Events);
    ~TDrvThread() override;
    void Stop();   // terminate, signal the stop event, wait

protected:
    void run() override;

private:
    TNodeHandle window;
    std::array<TSemaphore*, 12> events;   // index 1..12 at 0..11
    TEvent stopEvent;
    std::atomic<bool> terminated{false};
};

class TConQelmWdm : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(bool IsPci READ IsPci)
    Q_PROPERTY(bool EnLan MEMBER EnLan)
    Q_PROPERTY(bool EnVusk MEMBER EnVusk)
    Q_PROPERTY(bool EnAux1 MEMBER EnAux1)
    Q_PROPERTY(bool EnAux2 MEMBER EnAux2)
    Q_PROPERTY(bool EnSdlc MEMBER EnSdlc)
    Q_PROPERTY(bool UseCfg MEMBER UseCfg)
    Q_PROPERTY(quint8 PRMR1 MEMBER PRMR1)
    Q_PROPERTY(quint8 PRMR2 MEMBER PRMR2)
    Q_PROPERTY(quint8 PTMR1 MEMBER PTMR1)
    Q_PROPERTY(quint8 PTMR2 MEMBER PTMR2)
    Q_PROPERTY(quint8 PTMR3 MEMBER PTMR3)
    Q_PROPERTY(quint8 APCR MEMBER APCR)
    Q_PROPERTY(quint32 SdlcBaud MEMBER SdlcBaud)
    Q_PROPERTY(bool EnAutoBaud MEMBER EnAutoBaud)

public:
    static constexpr int UM_DrvEvent = 2027;   // the driver thread's post; wParam = event index
    static constexpr int MinDriverVersion = 2;
    static constexpr int MaxLanMessage = 265;
    static constexpr int MaxWrite = 250;
    static constexpr TNodes SdlcNode = 230;
    static constexpr uint16_t SdlcGenericType = 4;

    // Where a node was last heard.
    enum TChannel : uint8_t { chUnknown, chLan, chAux1, chVusk, chNone, chAux2 };

    TConQelmWdm(bool IsPci, QObject* owner = nullptr);
    ~TConQelmWdm() override;

    // Where devices are opened; the machine's own (none) until set. Not owned.
    void SetDriverBackend(TQelmDriverBackend* Backend);

    void SetActive(bool Value) override;
    void Write(const TConMsgView& Msg) override;
    void WndProc(int Msg, quintptr WParam, qintptr LParam) override;

    // The ADC reading, when the link is active, block byte 50 is set and the driver answers.
    bool ReadAdc(uint32_t& Adc);

    bool IsPci() const { return isPci; }
    QString DevicePath() const { return isPci ? QelmPciDevicePath : QelmIsaDevicePath; }
    bool IsOpen() const { return driver != nullptr; }
    uint8_t LanStatus() const { return lanStatus; }
    uint8_t LanStatusExtra() const { return lanStatusExtra; }   // kept with status 9
    uint8_t VuskState() const { return vuskState; }             // 0 not known, 1 absent, 2 present
    uint8_t Aux1Status() const { return auxStatus[0]; }
    uint8_t Aux2Status() const { return auxStatus[1]; }
    uint8_t SdlcStatus() const { return sdlcStatus; }
    TNodes LastAux1Node() const { return lastAuxNode[0]; }
    uint16_t DriverVersion() const { return driverVersion; }
    uint16_t FpgaVersion() const { return fpgaVersion; }
    uint32_t LanRevision() const { return lanRevision; }
    TChannel ChannelOf(TNodes nd) const { return TChannel(channel[nd]); }
    // Reads dropped for a bad size (LAN count, Aux length), since creation.
    int DroppedReads() const { return droppedReads; }

    bool EnLan = true;
    bool EnVusk = true;
    bool EnAux1 = true;
    bool EnAux2 = true;
    bool EnSdlc = false;
    bool UseCfg = true;
    uint8_t PRMR1 = 0, PRMR2 = 0, PTMR1 = 0, PTMR2 = 0, PTMR3 = 0, APCR = 2;
    uint32_t SdlcBaud = 9600;
    bool EnAutoBaud = false;

    TQelmV4PciDataNotifyEvent OnLanData, OnVuskData, OnAux1Data, OnAux2Data, OnSdlcData;
    TQelmV4PciStatusNotifyEvent OnLanStatus, OnVuskStatus, OnAux1Status, OnAux2Status, OnSdlcStatus;
    TQelmV4PciActivityNotifyEvent OnAux1Activity, OnAux2Activity;

private:
    enum Sem { LanRx, LanTx, LanStat, VuskData, VuskStat, Aux1Rx, Aux1Stat, Aux1Act, Aux2Rx, Aux2Stat,
               Aux2Act, SdlcStat, SdlcRx, SdlcTx, SemCount };

    bool ReadRegistry();
    void OpenDriver();
    void CloseDriver();
    bool CheckVersion();
    QByteArray StartRecord() const;
    bool ioctl(uint32_t Code, std::span<const uint8_t> In, std::span<uint8_t> Out, uint32_t& Returned);
    bool ioctl(uint32_t Code, std::span<const uint8_t> In) { uint32_t n; return ioctl(Code, In, {}, n); }
    bool ioctlOut(uint32_t Code, std::span<uint8_t> Out) { uint32_t n; return ioctl(Code, {}, Out, n); }
    void trace(const char* Format) const;   // Format's %s: the driver's error text

    void LanReceive();
    void LanStatusEvent();
    void SetLanStatus(uint8_t S);
    void ForgetLanNodes();
    void VuskDataEvent();
    void VuskStatusEvent();
    void SetVuskState(uint8_t S);
    void VuskWrite();
    void AuxStatusEvent(int Ch);
    void AuxActivityEvent(int Ch);
    void AuxReceive(int Ch);
    void SdlcReceive();
    void LanWrite(const TConMsgView& Msg);
    void AuxWrite(int Ch, const TConMsgView& Msg);
    void deliver(TConMsg& Msg, TNodes nd, bool FirstOnly);

    const bool isPci;
    TQelmDriverBackend* backend;
    std::unique_ptr<TQelmDriver> driver;
    std::unique_ptr<TDrvThread> thread;
    std::array<std::unique_ptr<TSemaphore>, SemCount> sems;
    TCRC_X25 crc;

    std::array<uint8_t, 256> channel{};
    std::array<uint8_t, 256> relay{};
    bool registryPresent = false;
    bool lanEnabled = true;
    uint8_t lanStatus = 0;
    uint8_t lanStatusExtra = 0;
    uint8_t vuskState = 0;
    std::array<uint8_t, 2> auxStatus{};
    uint8_t sdlcStatus = 0;
    std::array<TNodes, 2> lastAuxNode{};
    uint16_t driverVersion = 0;
    uint16_t fpgaVersion = 0;
    uint32_t lanRevision = 0;
    int droppedReads = 0;

    std::array<uint8_t, 250> bbUser{};            // the card's board-user block
    std::array<uint8_t, 26> vuskOut{};            // u16 22, u16 24, the hand-controller record
    TConMsg vuskDataMsg;                          // 39 bytes from node 253
    TConMsg vuskTimeoutMsg;                       // 39 bytes from node 253
};
