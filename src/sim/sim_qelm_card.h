#pragma once

// A simulated interface card behind the card driver layer, so the card link runs over it
// unchanged: it answers the control calls, takes the semaphores the start record names and
// releases them as a card would. On its LAN simulated heads, each on its own node, answer the
// console (data requests answered after one ping time of the head's range) and send an alive
// every period: a sonar head by default, more added with AddHead (HeadKinds names the kinds a
// console's settings can put there, each by the "Comms" value that holds its node); on its
// hand-controller port a simulated hand controller answers each output record with data, at most
// ten times a second. Aux 1, Aux 2 and SDLC are queues that tests fill and read.
//
// The card runs a thread of its own for the head's period and the hand controller's pace. Every
// public call may come from any thread.

#include "core/con_defs.h"
#include "core/con_msg.h"
#include "platform/qelm_driver.h"
#include "sim/sim_head.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSimQelmCard : public TQelmDriverBackend
{
public:
    static constexpr uint16_t DefaultDriverVersion = 3;
    static constexpr uint16_t DefaultFpgaVersion = 0x0207;
    static constexpr uint32_t DefaultLanRevision = 0x0112;
    static constexpr int MaxLanMessage = 265;
    static constexpr int MaxSdlcFrame = 1024;
    static constexpr int StartRecordSize = 92;
    static constexpr int VuskRecordSize = 26;
    static constexpr int DefaultTickMs = 1000;
    // The console's start-up takes four alives from a reboot to the first data request, so while
    // a head boots it sends them at this period (its first line shows in under a second), and at
    // the default period once it runs. The console's watchdog only needs one within three of its
    // timer ticks.
    static constexpr int BootTickMs = 200;
    static constexpr int VuskAnswerGapMs = 100;   // at most ten answers a second
    // An answer held back by the gap may wait this much longer for the card's next other deed,
    // so a console taking lines gets it with one of them rather than at a wake of its own.
    static constexpr int VuskAnswerSlackMs = 45;

    // A sonar head on sonarNode (0: no head); sceneSeed: its lines echo that seabed scene
    // (nullopt: the test pattern).
    explicit TSimQelmCard(TNodes sonarNode = 2, std::optional<uint32_t> sceneSeed = 1);
    ~TSimQelmCard() override;

    // The PCI device only; none for any other path or while it is open already.
    std::unique_ptr<TQelmDriver> Open(const QString& Path) override;

    // --- the card ---------------------------------------------------------------------------
    void SetVersions(uint16_t Driver, uint16_t Fpga);
    void SetAdc(uint32_t Value);
    void SetTickInterval(int Ms);          // the heads' alive period, booting or not
    bool Started() const;                  // the driver took a start record and is open
    // How often the card's thread has woken: it wakes when something falls due, and for a call
    // only when that call brought something forward.
    int ThreadTurns() const;
    QByteArray StartRecord() const;        // the last start record, as received

    // --- the heads on the LAN -------------------------------------------------------------
    // Where the two heads of the simulated profiler pair sit in their scene (mm), as the profile
    // picture places a pair by default.
    static constexpr double ProfilerMasterX = -200, ProfilerSlaveX = 200;
    static std::unique_ptr<TSimHead> MakeSonarHead(TNodes Node, std::optional<uint32_t> SceneSeed = 1);
    // A profiler head at (XMm, 0) looking at the scene of SceneSeed.
    static std::unique_ptr<TSimHead> MakeProfilerHead(TNodes Node, double XMm, uint32_t SceneSeed = 1);
    // A sidescan head, and a sub-bottom profiler head, towed over the along-track scene of
    // SceneSeed (see TSimHead::SetSidescan).
    static constexpr uint32_t SidescanSeed = 1, SBProfilerSeed = 2;
    static std::unique_ptr<TSimHead> MakeSidescanHead(TNodes Node, uint32_t SceneSeed = SidescanSeed);
    static std::unique_ptr<TSimHead> MakeSBProfilerHead(TNodes Node, uint32_t SceneSeed = SBProfilerSeed);
    // A bathy head of image type 2 or 4 on the default dive (see TSimHead::SetBathy).
    static std::unique_ptr<TSimHead> MakeBathyHead(TNodes Node, int ImageType = 4);
    // A Tavix pod with its default calibration and state (see TSimHead::SetTavixPod).
    static std::unique_ptr<TSimHead> MakeTavixPod(TNodes Node);
    // A Doppler log with its default record and motion (see TSimHead::SetDoppler).
    static std::unique_ptr<TSimHead> MakeDopplerHead(TNodes Node);
    // A kind of head a console's settings can put on the card: the "Comms" value that holds its
    // node (0 = none), that value's default, and how such a head is made.
    struct HeadKind
    {
        const char* NodeValue;
        int DefaultNode;
        std::function<std::unique_ptr<TSimHead>(TNodes)> Make;
    };
    // "SimSonarNode" (2), "SimProfilerNode" (0) and "SimProfilerSlaveNode" (0): the master and
    // slave of a profiler pair at ProfilerMasterX and ProfilerSlaveX in one scene;
    // "SimSidescanNode" (0) and "SimSBProfilerNode" (0): the sidescan and sub-bottom heads;
    // "SimBathyNode" (40): a bathy head of image type 4;
    // "SimTavixNode" (0): a Tavix pod;
    // "SimDopplerNode" (0): a Doppler log.
    static const std::vector<HeadKind>& HeadKinds();
    // Puts a head on the LAN (the card sets its part size); false, and nothing added, when its
    // node is 0 or another head has it. A running card ticks it from its next period on.
    bool AddHead(std::unique_ptr<TSimHead> Head);
    std::vector<TNodes> HeadNodes() const;   // in the order they were added
    // What the heads heard (TSimHead::Received) and what the console wrote (TakeLanWritten,
    // TakeAuxWritten), kept for tests to read: on by default. Off keeps none of it (and lets go
    // of what was kept), so a card left running, as the console's is, holds no more over time.
    void SetHistory(bool On);

    // --- the LAN ----------------------------------------------------------------------------
    // Runs f(head) with the card locked (f must not call back into the card); what the heads
    // wrote meanwhile goes out on the LAN. Without a node: the first head (none: f is not run);
    // with one: the head on that node, false when there is none.
    void WithHead(const std::function<void(TSimHead&)>& f);
    bool WithHead(TNodes Node, const std::function<void(TSimHead&)>& f);
    // A message as if a LAN node sent it (tx and origin as given).
    void InjectLan(const TConMsgView& Msg);
    // Bytes handed to the next LAN read as they are, with their own size as the count.
    void InjectLanRaw(const QByteArray& Bytes);
    // What the console wrote to the LAN since the last call.
    std::vector<TConMsg> TakeLanWritten();
    // Nothing on its way to the console: no data request waiting for its ping and no message
    // waiting to be read.
    bool LanIdle() const;
    // A LAN status report (status 9 carries an extra value).
    void SetLanStatus(uint8_t Status, uint8_t Extra = 0);
    // A head leaves the LAN (its alives stop, what is written to it is lost) or joins it again
    // where it left off; either way the LAN reconfigures (status 7). Without a node: the first
    // head; with one: false when no head has it.
    void UnplugHead();
    void PlugHead();
    bool UnplugHead(TNodes Node);
    bool PlugHead(TNodes Node);

    // --- the hand controller ----------------------------------------------------------------
    void PressKey(int Key);
    void ReleaseKey(int Key);
    void TurnKnob(int Knob, int Counts);
    void UnplugVusk();   // announces a status change; the controller answers nothing more
    void PlugVusk();     // answers the output record it was last sent
    int VuskWrites() const;   // output records received
    std::array<uint8_t, VuskRecordSize> LastVuskRecord() const;

    // --- Aux 1 (channel 1) and Aux 2 (channel 2) ---------------------------------------------
    void PushAux(int Channel, const QByteArray& Bytes);       // a message the channel received
    std::vector<QByteArray> TakeAuxWritten(int Channel);      // what the console wrote to it
    void SetAuxStatus(int Channel, uint8_t Status);
    void SignalAuxActivity(int Channel);

    // --- SDLC -------------------------------------------------------------------------------
    void PushSdlc(const QByteArray& Frame);

    struct Card;   // the state the driver handles share

private:
    std::shared_ptr<Card> card;
};
